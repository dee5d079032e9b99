/*
 * Drives a real help window through its buttons, menu items, keys and size changes, then checks
 * what it shows. The fixture ties the exit and about operations to counters, which separates a
 * window that was only hidden from one that went on to run an operation. A test has to show the
 * window before an act that hides it, and let a resize be processed before it reads geometry. The
 * guide's text is also checked without a window, split into lines.
 */
#include "TForm2.h"
#include "HelpText.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace tolm;

namespace {

class TForm2Test : public ::testing::Test {
protected:
    TForm2Test()
    {
        // Visibility is sampled inside the callback because a check after the click could not tell
        // whether the window was hidden before or after the exit operation ran.
        form.setExitOperation([this] {
            ++exits;
            visibleAtExit = form.isVisible();
        });
        form.setAboutOperation([this] { ++abouts; });
    }

    void resizeTo(int w, int h)
    {
        form.resize(w, h);
        QCoreApplication::processEvents();
    }

    TForm2 form;
    int exits = 0;
    int abouts = 0;
    // Starts as true, the wrong answer, so reading false later proves that the exit operation ran
    // with the window already hidden.
    bool visibleAtExit = true;
};

} // namespace

TEST_F(TForm2Test, MenuBarHoldsFileWithCloseAndExitAndAboutOnTheBar)
{
    EXPECT_EQ(form.windowTitle(), "Tolm for Windows 95 - Help");
    const QList<QAction*> bar = form.MainMenu1->actions();
    ASSERT_EQ(bar.size(), 2);
    EXPECT_EQ(bar[0]->text(), "&File");
    ASSERT_NE(bar[0]->menu(), nullptr);
    EXPECT_EQ(bar[0]->menu()->actions(), QList<QAction*>({ form.Exit1, form.Exit2 }));
    EXPECT_EQ(form.Exit1->text(), "&Close");
    EXPECT_EQ(form.Exit2->text(), "E&xit");
    EXPECT_EQ(bar[1], form.About1);
    EXPECT_EQ(form.About1->text(), "&About");
    EXPECT_EQ(form.About1->menu(), nullptr);
}

TEST_F(TForm2Test, ResizingKeepsTheTextAndButtonsAtTheirDistanceFromTheEdges)
{
    form.show();
    // Grows, shrinks, then returns to the first size, so an error that builds up over resizes
    // would show. At 464 by 406 the text is 459 by 286 and the buttons sit at x 379 and 294, y
    // 326.
    const QSize sizes[] = { { 464, 406 }, { 720, 540 }, { 300, 260 }, { 464, 406 } };
    for (QSize size : sizes) {
        resizeTo(size.width(), size.height());
        const int w = form.width();
        const int h = form.height();
        // The expected positions are computed from the actual size, so a size the window did not
        // take must stop the test here.
        ASSERT_EQ(QSize(w, h), size);
        EXPECT_EQ(form.Memo1->geometry(), QRect(0, 35, w - 5, h - 120)) << w << "x" << h;
        EXPECT_EQ(form.Button1->pos(), QPoint(w - 85, h - 80)) << w << "x" << h;
        EXPECT_EQ(form.Button2->pos(), QPoint(w - 170, h - 80)) << w << "x" << h;
        EXPECT_EQ(form.Panel1->geometry(), QRect(3, 5, 449, 25)) << w << "x" << h;
        // The buttons stay inside the part of the window below the menu bar.
        EXPECT_LE(form.Button1->geometry().bottom(), form.Button1->parentWidget()->height());
    }
}

TEST_F(TForm2Test, CloseEnterEscAndTheCloseBoxOnlyHideTheWindow)
{
    const std::pair<const char*, std::function<void()>> ways[] = {
        { "Close button", [&] { QTest::mouseClick(form.Button1, Qt::LeftButton); } },
        { "Close menu item", [&] { form.Exit1->trigger(); } },
        { "Enter in the text", [&] { QTest::keyClick(form.Memo1, Qt::Key_Return); } },
        { "Esc in the text", [&] { QTest::keyClick(form.Memo1, Qt::Key_Escape); } },
        { "close box", [&] { form.close(); } },
    };
    for (const auto& [name, act] : ways) {
        form.show();
        ASSERT_TRUE(form.isVisible()) << name;
        act();
        EXPECT_FALSE(form.isVisible()) << name;
    }
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(abouts, 0);
}

TEST_F(TForm2Test, ExitButtonAndMenuItemHideTheWindowThenRunTheExitOperation)
{
    form.show();
    QTest::mouseClick(form.Button2, Qt::LeftButton);
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(visibleAtExit);

    form.show();
    // The first exit left this false; without the reset, the check after the menu item could pass
    // on that old value.
    visibleAtExit = true;
    form.Exit2->trigger();
    EXPECT_EQ(exits, 2);
    EXPECT_FALSE(visibleAtExit);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(TForm2Test, AboutShowsTheAboutBoxAndLeavesTheHelpOpen)
{
    form.show();
    form.About1->trigger();
    EXPECT_EQ(abouts, 1);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(TForm2Test, ShowingAgainStartsAtTheTopOfTheGuide)
{
    form.show();
    QScrollBar* bar = form.Memo1->verticalScrollBar();
    // If the guide fitted without scrolling, the bar would stay at 0 and the check after the
    // second showing would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    form.Button1Click();
    form.show();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_EQ(form.Memo1->toPlainText(), helpText());
}

TEST(HelpText, TitleThenSectionsInOrderEachClosedByAsterisks)
{
    // A newline at the end of the guide would give an empty last element, so the check on the last
    // line rules that out too.
    const QStringList lines = helpText().split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith("     Tolm for Windows 95 (and NT 4.0)"))
        << lines.first().toStdString();
    EXPECT_FALSE(lines.first().startsWith("      "));
    EXPECT_TRUE(lines.first().contains("v1.2"));
    EXPECT_EQ(lines.last(), "************");

    const QString closing = QStringLiteral("************");
    QStringList headings;
    // A heading is the line right after a row of asterisks. The loop stops one line early because
    // the row that ends the guide has nothing after it.
    for (int i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == closing)
            headings << lines[i + 1];
    EXPECT_EQ(headings,
        QStringList(
            { "So, what's new in this version ??", "Installing:", "Installing under Windows NT 4.0",
                "Opening an folder:", "Finding files or folders:", "Total free space:",
                "Scanning your disks:", "Tray instead of exit:", "Command Line Parameters:" }));

    // The last section holds its three sub-sections, in order.
    const qsizetype commandLine = lines.indexOf("Command Line Parameters:");
    qsizetype previous = commandLine;
    for (const char* sub :
        { "SCANALL and SCANEXCEPT:", "Leaving  Tolm Win 95 active in the SYSTEM TRAY:",
            "Adding TOLMWIN to your STARTUP folder:" }) {
        // An absent line gives -1, which is never greater than previous, so a missing sub-section
        // fails just as one out of order does.
        const qsizetype at = lines.indexOf(QString::fromLatin1(sub));
        EXPECT_GT(at, previous) << sub;
        previous = at;
    }

    // The Linux facts a user needs to find the files and set the program up.
    for (const char* fact : { "TOLMWIN_WINDIR", "~/.local/share/tolmwin", "TOLMWIN_DRIVES",
             "TOLMWIN_OPENER", "tolmwin.dat", "tolmwin.ini", "tolmwin scanall",
             "tolmwin scanexcept", "tolmwin tray", "~/.config/autostart",
             "systemctl --user enable --now tolmwin-scan.timer", "crontab -e" })
        EXPECT_TRUE(helpText().contains(QString::fromLatin1(fact))) << fact;

    // The opening section tells how the matches list is used.
    const QString opening
        = helpText().section(QStringLiteral("Opening an folder:"), 1).section(closing, 0, 0);
    // Only the text from that heading to the next row of asterisks is searched, so the same words
    // elsewhere in the guide cannot satisfy this.
    for (const char* word : { "list", "Down", "Enter", "click", "Esc" })
        EXPECT_TRUE(opening.contains(QString::fromLatin1(word))) << word;
}
