/*
 * Checks the About box through its public child widgets: its fixed texts and layout, the frame
 * painted around its panel, and the ways to dismiss it. Each test makes its own box, and the frame
 * test changes the style of the whole application while it runs.
 */
#include "TAboutBox.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolm;

TEST(TAboutBox, ShowsProductAndVersionAndTheTwoImageGlyph)
{
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "About Tolm for Windows 95");
    EXPECT_EQ(box.ProductName->text(), "Tolm for  Windows 95");
    EXPECT_EQ(box.Version->text(), "1.2");
    EXPECT_EQ(box.size(), QSize(287, 269));
    EXPECT_EQ(box.OKButton->geometry(), QRect(105, 234, 77, 27));
    // Both labels are readable whole on the panel.
    for (QLabel* label : { box.ProductName, box.Version })
        EXPECT_TRUE(box.Panel1->rect().contains(label->geometry())) << label->text().toStdString();

    const QIcon glyph = TAboutBox::okGlyph();
    // Both images are taken at one size, so a difference lies in their pixels.
    const QImage normal = glyph.pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = glyph.pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_FALSE(normal.isNull());
    EXPECT_NE(normal, disabled);
}

// The etched frame around the two lines shows under every style at hand: Adwaita draws no
// QFrame box of its own.
TEST(TAboutBox, ThePanelsFrameIsDrawnUnderEveryStyle)
{
    // Kept by name, because setStyle deletes the style object it replaces.
    const QString before = QApplication::style()->name();
    for (const QString& name : QStyleFactory::keys()) {
        QApplication::setStyle(name);
        // Made anew for each style, after the switch, so that it is built and painted under that
        // style.
        TAboutBox box;
        const QImage panel = box.Panel1->grab().toImage();
        const int middle = panel.height() / 2;
        const QRgb inside = panel.pixel(panel.width() / 2, middle);
        // Columns 0 and 1 must both differ from the panel's centre, as an etched line is a dark
        // and a light one side by side; the top and right edges are sampled at their outermost
        // pixel.
        EXPECT_NE(panel.pixel(0, middle), inside) << name.toStdString();
        EXPECT_NE(panel.pixel(1, middle), inside) << name.toStdString();
        EXPECT_NE(panel.pixel(panel.width() / 2, 0), inside) << name.toStdString();
        EXPECT_NE(panel.pixel(panel.width() - 1, middle), inside) << name.toStdString();
    }
    QApplication::setStyle(before);
}

TEST(TAboutBox, OkEnterEscAndTheCloseBoxHideTheBox)
{
    TAboutBox box;
    // The focus widget is looked up when the action runs, after the box is shown.
    const std::pair<const char*, std::function<void()>> ways[] = {
        { "OK", [&] { QTest::mouseClick(box.OKButton, Qt::LeftButton); } },
        { "Enter", [&] { QTest::keyClick(box.focusWidget(), Qt::Key_Return); } },
        { "Esc", [&] { QTest::keyClick(box.focusWidget(), Qt::Key_Escape); } },
        { "close box", [&] { box.close(); } },
    };
    // One box serves all four ways, so each must leave it fit to be shown again.
    for (const auto& [name, act] : ways) {
        box.show();
        ASSERT_TRUE(box.isVisible()) << name;
        ASSERT_NE(box.focusWidget(), nullptr) << name;
        act();
        EXPECT_FALSE(box.isVisible()) << name;
    }
}
