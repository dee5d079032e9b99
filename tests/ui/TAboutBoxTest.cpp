/*
 * Checks the about box twice: once for its fixed texts, sizes and button picture without showing
 * it, and once for the ways to dismiss it, each tried on the same box.
 */
#include "TAboutBox.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPushButton>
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
    // The same size is asked for in both states, so the two images can differ only in what they
    // show and not in their dimensions.
    const QImage normal = glyph.pixmap(16, 16, QIcon::Normal).toImage();
    const QImage disabled = glyph.pixmap(16, 16, QIcon::Disabled).toImage();
    EXPECT_FALSE(normal.isNull());
    EXPECT_NE(normal, disabled);
}

TEST(TAboutBox, OkEnterEscAndTheCloseBoxHideTheBox)
{
    TAboutBox box;
    // The actions hold the box by reference and look up the focused widget when they run, not when
    // the table is built.
    const std::pair<const char*, std::function<void()>> ways[] = {
        { "OK", [&] { QTest::mouseClick(box.OKButton, Qt::LeftButton); } },
        { "Enter", [&] { QTest::keyClick(box.focusWidget(), Qt::Key_Return); } },
        { "Esc", [&] { QTest::keyClick(box.focusWidget(), Qt::Key_Escape); } },
        { "close box", [&] { box.close(); } },
    };
    for (const auto& [name, act] : ways) {
        // The box is shown again for each way, which also proves that a dismissed box can be
        // reused.
        box.show();
        ASSERT_TRUE(box.isVisible()) << name;
        // The key actions send their event to this widget, so the test must end here if there is
        // none.
        ASSERT_NE(box.focusWidget(), nullptr) << name;
        act();
        EXPECT_FALSE(box.isVisible()) << name;
    }
}
