/*
 * Shows the disk space report over a fake set of drives and checks its texts, its layout and its
 * effect on the main window. Drives are set first, then the form is shown, which reads them, fills
 * the four columns and the totals list, sizes itself by the number of rows and disables the main
 * window. Closing empties the lists and enables the main window again, and the exit path does both
 * before it runs the exit operation.
 */
#include "TForm3.h"
#include "FakeDriveInfo.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolm;

namespace {

QStringList lines(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

class TForm3Test : public ::testing::Test {
protected:
    TForm3Test()
    {
        form.setMainWindow(&mainWindow);
        form.setExitOperation([this] { ++exits; });
    }

    QList<QListWidget*> allLists() const
    {
        return { form.ListBox5, form.ListBox4, form.ListBox2, form.ListBox3, form.ListBox1 };
    }

    bool allListsEmpty() const
    {
        for (QListWidget* list : allLists())
            if (list->count() != 0)
                return false;
        return true;
    }

    // The form is built on the drives and is given the main window's address, so both are declared
    // before it and outlive it.
    FakeDriveInfo drives;
    QWidget mainWindow;
    int exits = 0;
    TForm3 form { drives };
};

} // namespace

TEST_F(TForm3Test, OneFixedDriveFillsEachColumnAndSizesTheWindow)
{
    // Free bytes come first, then the total. 1049088 / 1024 is 1024.5 and the report says 1024 Kb,
    // so the fraction is dropped.
    drives.set('C', DriveType::Fixed, DriveSpace { 1049088, 10 * 1048576 });
    form.show();

    EXPECT_EQ(form.windowTitle(), "Tolm - Diskfree");
    EXPECT_EQ(lines(form.ListBox5), QStringList({ "Drive :", "Drive  C: " }));
    EXPECT_EQ(lines(form.ListBox4), QStringList({ "Type  :", "Fixed" }));
    EXPECT_EQ(lines(form.ListBox2), QStringList({ "Total :", "10240 Kb" }));
    EXPECT_EQ(lines(form.ListBox3), QStringList({ "Free  :", "1024 Kb" }));
    EXPECT_EQ(lines(form.ListBox1),
        QStringList({ "Total capacity of all fixed local drives:                10240 Kb.",
            "Total amount free on all fixed local drives:         1024 Kb." }));
    EXPECT_FALSE(mainWindow.isEnabled());

    // Two rows of 15 pixels, the heading and drive C, make the window 140 high and the columns 35;
    // the totals then start at y 35 and the buttons at 85.
    EXPECT_EQ(form.height(), 2 * 15 + 110);
    EXPECT_EQ(form.width(), 468);
    for (QListWidget* column : { form.ListBox5, form.ListBox4, form.ListBox2, form.ListBox3 }) {
        EXPECT_EQ(column->height(), 2 * 15 + 5);
        EXPECT_FALSE(column->isEnabled());
    }
    EXPECT_EQ(form.ListBox1->y(), 2 * 15 + 5);
    EXPECT_EQ(form.Button1->y(), 2 * 15 + 5 + 50);
    EXPECT_EQ(form.Button2->y(), 2 * 15 + 5 + 50);
}

TEST_F(TForm3Test, EveryLetterFromCToZFitsOnScreenAndInItsColumn)
{
    // The shift needs a 64-bit operand, as 44 is beyond the width of a usual int. The size gives
    // an 11-digit figure, 17179869184 Kb, to test the column widths.
    const std::uint64_t sixteenTiB = std::uint64_t(1) << 44;
    for (char letter = 'C'; letter <= 'Z'; ++letter)
        drives.set(letter, letter == 'D' ? DriveType::Removable : DriveType::Fixed,
            DriveSpace { sixteenTiB - 1, sixteenTiB });
    form.show();

    // The heading row plus the 24 letters from C to Z: 25 rows, so the window is 25 * 15 + 110 =
    // 485 high.
    const int n = 1 + 24;
    EXPECT_EQ(form.height(), n * 15 + 110);
    // Centred after the report has set the height.
    EXPECT_EQ(form.frameGeometry().center(), form.screen()->availableGeometry().center());
    EXPECT_EQ(form.ListBox3->count(), n);
    // Every line must be readable whole in its list: nothing clipped or elided.
    for (QListWidget* list : allLists()) {
        // Each list is measured with its own font, since a width taken from another font would not
        // tell whether its lines fit.
        QFontMetrics metrics(list->font());
        for (const QString& line : lines(list))
            EXPECT_LE(metrics.horizontalAdvance(line) + 8, list->viewport()->width())
                << line.toStdString() << " in " << list->objectName().toStdString();
        EXPECT_GE(list->viewport()->height(), list->count() * 15)
            << list->objectName().toStdString();
    }
}

TEST_F(TForm3Test, CloseEnterEscAndTheCloseBoxAllCloseTheReport)
{
    drives.set('C', DriveType::Fixed, DriveSpace { 1024, 2048 });
    // The key presses go to whichever widget has the focus when the entry runs, after the form is
    // shown, so they also cover where the form puts its focus.
    const std::pair<const char*, std::function<void()>> ways[] = {
        { "Close button", [&] { QTest::mouseClick(form.Button1, Qt::LeftButton); } },
        { "Enter", [&] { QTest::keyClick(form.focusWidget(), Qt::Key_Return); } },
        { "keypad Enter", [&] { QTest::keyClick(form.focusWidget(), Qt::Key_Enter); } },
        { "Esc", [&] { QTest::keyClick(form.focusWidget(), Qt::Key_Escape); } },
        { "close box", [&] { form.close(); } },
    };
    for (const auto& [name, act] : ways) {
        form.show();
        ASSERT_TRUE(form.isVisible()) << name;
        // Without this, a main window that was never disabled would pass the check that closing
        // enables it.
        ASSERT_FALSE(mainWindow.isEnabled()) << name;
        act();
        EXPECT_FALSE(form.isVisible()) << name;
        EXPECT_TRUE(allListsEmpty()) << name;
        EXPECT_TRUE(mainWindow.isEnabled()) << name;
    }
    EXPECT_EQ(exits, 0);
}

TEST_F(TForm3Test, ExitClosesTheReportThenRunsTheExitOperation)
{
    drives.set('C', DriveType::Fixed, DriveSpace { 1024, 2048 });
    // Both flags start at the opposite of what is expected, so an exit operation that never ran
    // cannot pass.
    bool visibleAtExit = true;
    bool mainEnabledAtExit = false;
    // This replaces the operation set by the fixture, so it has to count the exit itself.
    form.setExitOperation([&] {
        ++exits;
        visibleAtExit = form.isVisible();
        mainEnabledAtExit = mainWindow.isEnabled();
    });
    form.show();
    QTest::mouseClick(form.Button2, Qt::LeftButton);

    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(visibleAtExit);
    EXPECT_TRUE(mainEnabledAtExit);
    EXPECT_TRUE(allListsEmpty());
}

TEST_F(TForm3Test, ASecondShowingIsAFreshReport)
{
    drives.set('C', DriveType::Fixed, DriveSpace { 1024, 2048 });
    drives.set('D', DriveType::Fixed, DriveSpace { 4096, 8192 });
    form.show();
    form.Button1Click();

    drives.set('D', DriveType::CdRom, std::nullopt); // the disc was taken out
    // A network drive gets its own row but stays out of the totals: they remain at C's 2 Kb and 1
    // Kb, where adding E would give 3 and 2.
    drives.set('E', DriveType::Remote, DriveSpace { 1024, 1024 });
    form.show();

    EXPECT_EQ(lines(form.ListBox5), QStringList({ "Drive :", "Drive  C: ", "Drive  E: " }));
    EXPECT_EQ(lines(form.ListBox4), QStringList({ "Type  :", "Fixed", "Network" }));
    EXPECT_EQ(lines(form.ListBox1),
        QStringList({ "Total capacity of all fixed local drives:                2 Kb.",
            "Total amount free on all fixed local drives:         1 Kb." }));
    // The heading, C and E make three rows, 155 pixels; D, with no space to report, takes no row.
    EXPECT_EQ(form.height(), 3 * 15 + 110);
    EXPECT_EQ(drives.rereads(), 2); // each report looks at the drives as they are now
}
