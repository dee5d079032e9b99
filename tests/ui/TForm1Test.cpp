#include "FindController.h"
#include "MainWindowFixture.h"
#include "ScanController.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

using namespace tolm;

namespace {

using TForm1Test = MainWindowFixture;

struct Placement {
    const char* name;
    QRect geometry;
};

TEST_F(TForm1Test, ControlsSitWhereTheLayoutPutsThem)
{
    EXPECT_EQ(form.size(), QSize(481, 240));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Tolm for Windows 95  v1.2"));
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form.windowFlags() & Qt::WindowMinimizeButtonHint);

    const Placement placements[] = {
        { "Panel1", { 8, 8, 465, 25 } },
        { "ComboBox1", { 8, 40, 465, 21 } },
        { "Bevel1", { 8, 72, 185, 105 } },
        { "Bevel2", { 200, 72, 193, 105 } },
        { "Bevel3", { 8, 184, 385, 33 } },
        { "Button1", { 400, 72, 75, 25 } },
        { "Button2", { 400, 96, 75, 25 } },
        { "Button3", { 400, 120, 75, 25 } },
        { "Button4", { 400, 144, 75, 25 } },
        { "Image1", { 440, 176, 33, 33 } },
        { "StatusBar1", { 0, 221, 481, 19 } },
    };
    for (const Placement& placement : placements) {
        QWidget* widget = byName(placement.name);
        ASSERT_NE(widget, nullptr) << placement.name;
        EXPECT_EQ(widget->geometry(), placement.geometry) << placement.name;
    }
    const std::pair<const char*, QPoint> origins[] = {
        { "RadioButton1", { 24, 80 } },
        { "RadioButton3", { 24, 104 } },
        { "RadioButton2", { 24, 128 } },
        { "RadioButton7", { 216, 80 } },
        { "RadioButton4", { 216, 104 } },
        { "RadioButton5", { 216, 128 } },
        { "RadioButton8", { 216, 152 } },
        { "CheckBox1", { 24, 192 } },
        { "CheckBox2", { 216, 192 } },
    };
    for (const auto& [name, origin] : origins) {
        QWidget* widget = byName(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_EQ(widget->pos(), origin) << name;
    }
}

TEST_F(TForm1Test, EveryCaptionFitsItsControlAndStaysInsideItsFrame)
{
    const QWidget* captioned[] = { ui.RadioButton1, ui.RadioButton3, ui.RadioButton2,
        ui.RadioButton7, ui.RadioButton4, ui.RadioButton5, ui.RadioButton8, ui.CheckBox1,
        ui.CheckBox2, ui.Button1, ui.Button2, ui.Button3, ui.Button4 };
    for (const QWidget* widget : captioned) {
        // Push buttons ask for a minimum width of their own; what matters is the text.
        auto* push = qobject_cast<const QPushButton*>(widget);
        int needed = push ? push->fontMetrics().horizontalAdvance(push->text().remove('&'))
                + 2 * push->style()->pixelMetric(QStyle::PM_ButtonMargin)
                          : widget->sizeHint().width();
        EXPECT_LE(needed, widget->width()) << widget->objectName().toStdString();
        EXPECT_LE(widget->fontMetrics().height(), widget->height())
            << widget->objectName().toStdString();
    }
    for (const QWidget* widget : { ui.RadioButton1, ui.RadioButton3, ui.RadioButton2 })
        EXPECT_TRUE(ui.Bevel1->geometry().contains(widget->geometry()));
    for (const QWidget* widget :
        { ui.RadioButton7, ui.RadioButton4, ui.RadioButton5, ui.RadioButton8 })
        EXPECT_TRUE(ui.Bevel2->geometry().contains(widget->geometry()));
    EXPECT_FALSE(ui.CheckBox1->geometry().intersects(ui.CheckBox2->geometry()));
    EXPECT_TRUE(ui.Bevel3->geometry().contains(ui.CheckBox2->geometry()));

    QFontMetrics banner(ui.Panel1->font());
    EXPECT_TRUE(ui.Panel1->font().italic());
    EXPECT_LE(banner.horizontalAdvance(ui.Panel1->text()), ui.Panel1->width());
    EXPECT_LE(banner.height(), ui.Panel1->height());
}

TEST_F(TForm1Test, TabOrderRunsFromStartThroughTheModesToTheCheckBoxes)
{
    const QWidget* expected[] = { ui.Button1, ui.Button2, ui.Button3, ui.Button4, ui.RadioButton1,
        ui.RadioButton3, ui.RadioButton2, ui.RadioButton7, ui.RadioButton4, ui.RadioButton5,
        ui.RadioButton8, ui.ComboBox1, ui.CheckBox1, ui.CheckBox2 };
    std::vector<const QWidget*> chain;
    QWidget* widget = ui.Button1;
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            chain.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != ui.Button1 && chain.size() < 40);
    // The combo box's line edit takes the focus for it.
    std::vector<const QWidget*> seen;
    for (const QWidget* w : chain)
        seen.push_back(w->parentWidget() == ui.ComboBox1 ? ui.ComboBox1 : w);
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    EXPECT_EQ(seen, std::vector<const QWidget*>(std::begin(expected), std::end(expected)));
}

struct ModeCase {
    const char* button;
    const char* status;
    bool comboEnabled;
    bool checkBox1Enabled;
    bool emptied;
};

TEST_F(TForm1Test, EachModePreparesStatusTextFieldAndExplorerBox)
{
    const ModeCase cases[] = {
        { "RadioButton3", " Enter filename to search for, wildcards allowed. Then press start.",
            true, false, true },
        { "RadioButton2", " Press start to display total amount of free space on all fixed drives.",
            false, false, false },
        { "RadioButton7", " Press start to scan all drives on the entire system.", false, false,
            false },
        { "RadioButton5",
            " Enter the drive letter of the drive to scan and append to the .dat file, then press "
            "start.",
            true, false, true },
        { "RadioButton8", " Press start to scan ONLY drive C.", false, false, false },
        { "RadioButton1",
            " Enter name or part of name of the folder you want to open, then press start", true,
            true, false },
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.button);
        ui.ComboBox1->clear();
        ui.ComboBox1->addItems({ QStringLiteral("kept"), QStringLiteral("older") });
        ui.ComboBox1->setEditText(QStringLiteral("typed"));
        auto* button = static_cast<QRadioButton*>(byName(c.button));
        button->click();
        EXPECT_TRUE(button->isChecked());
        EXPECT_EQ(form.statusText().toStdString(), c.status);
        EXPECT_EQ(ui.ComboBox1->isEnabled(), c.comboEnabled);
        EXPECT_EQ(ui.CheckBox1->isEnabled(), c.checkBox1Enabled);
        if (c.comboEnabled) {
            EXPECT_TRUE(ui.ComboBox1->hasFocus());
        }
        if (c.emptied) {
            EXPECT_EQ(ui.ComboBox1->count(), 0);
            EXPECT_TRUE(ui.ComboBox1->currentText().isEmpty());
        } else if (!c.comboEnabled) {
            // A disabled text field keeps its text and list.
            EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("typed"));
            EXPECT_EQ(ui.ComboBox1->count(), 2);
        }
    }
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(TForm1Test, CheckingAModeInCodeRunsItsHandlerExactlyOnce)
{
    QSignalSpy changes(ui.StatusBar1, &QStatusBar::messageChanged);
    ui.RadioButton7->setChecked(true);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(
        form.statusText().toStdString(), " Press start to scan all drives on the entire system.");
    ui.RadioButton7->setChecked(true);
    EXPECT_EQ(changes.count(), 1);
    const QRadioButton* modes[] = { ui.RadioButton1, ui.RadioButton3, ui.RadioButton2,
        ui.RadioButton7, ui.RadioButton4, ui.RadioButton5, ui.RadioButton8 };
    int checked = 0;
    for (const QRadioButton* button : modes)
        checked += button->isChecked();
    EXPECT_EQ(checked, 1);
}

struct EmptyTextCase {
    const char* button;
    const char* message;
};

TEST_F(TForm1Test, StartRefusesAnEmptyTextWithTheModesMessage)
{
    const EmptyTextCase cases[] = {
        { "RadioButton1", "Enter folder to open first" },
        { "RadioButton3", "Enter filemask to search for first." },
        { "RadioButton4", "Enter the drives to skip first." },
        { "RadioButton5", "Enter the drive to append first." },
    };
    for (const EmptyTextCase& c : cases) {
        SCOPED_TRACE(c.button);
        static_cast<QRadioButton*>(byName(c.button))->setChecked(true);
        ui.ComboBox1->setEditText(QString());
        ui.Button1->setFocus();
        messages.clear();
        QTest::mouseClick(ui.Button1, Qt::LeftButton);
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_EQ(messages.boxes()[0].text, c.message);
        EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Error);
        EXPECT_EQ(messages.boxes()[0].buttons, BoxButtons::Ok);
        EXPECT_TRUE(ui.ComboBox1->hasFocus());
    }
}

TEST_F(TForm1Test, AppendRefusesAFirstCharacterBelowCode64)
{
    ui.RadioButton5->setChecked(true);
    ui.ComboBox1->setEditText(QStringLiteral("1"));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Error);
    EXPECT_NE(messages.boxes()[0].text.find("'1'"), std::string::npos);
    // The error ended the handler, not the window.
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(ui.RadioButton5->isChecked());
}

TEST_F(TForm1Test, FreeSpaceStartShowsTheReportAndReturnsToOpenFolder)
{
    ui.RadioButton2->setChecked(true);
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_EQ(diskFreeShown, 1);
    EXPECT_TRUE(ui.RadioButton1->isChecked());
    EXPECT_TRUE(ui.ComboBox1->isEnabled());

    QTest::mouseClick(ui.RadioButton2, Qt::LeftButton);
    EXPECT_TRUE(ui.RadioButton2->isChecked());
    QTest::mouseDClick(ui.RadioButton2, Qt::LeftButton);
    EXPECT_EQ(diskFreeShown, 2);
    EXPECT_TRUE(ui.RadioButton1->isChecked());
}

TEST_F(TForm1Test, DoubleClickOnADisabledWindowStartsNothing)
{
    // The report and a find disable the main window; a double click must not reach Start.
    ui.RadioButton2->setChecked(true);
    form.setEnabled(false);
    QTest::mouseDClick(ui.RadioButton2, Qt::LeftButton);
    EXPECT_EQ(diskFreeShown, 0);
    EXPECT_TRUE(ui.RadioButton2->isChecked());
    EXPECT_TRUE(messages.texts().empty());
}

TEST_F(TForm1Test, EnterPressesStartAndEscPressesExit)
{
    ui.ComboBox1->setEditText(QString());
    ui.ComboBox1->setFocus();
    QTest::keyClick(ui.ComboBox1, Qt::Key_Return);
    ASSERT_EQ(messages.texts(), std::vector<std::string> { "Enter folder to open first" });

    ui.RadioButton7->setFocus();
    messages.clear();
    QTest::keyClick(ui.RadioButton7, Qt::Key_Enter);
    EXPECT_EQ(messages.texts(), std::vector<std::string> { "Enter folder to open first" });

    // A focused button takes Enter itself.
    ui.Button3->setFocus();
    QTest::keyClick(ui.Button3, Qt::Key_Return);
    EXPECT_EQ(helpShown, 1);
    EXPECT_EQ(messages.boxes().size(), 1u);

    QSignalSpy closed(&form, &TForm1::closed);
    QTest::keyClick(ui.ComboBox1, Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(TForm1Test, HelpAndAboutShowTheirWindows)
{
    QTest::mouseClick(ui.Button3, Qt::LeftButton);
    QTest::mouseClick(ui.Button4, Qt::LeftButton);
    EXPECT_EQ(helpShown, 1);
    EXPECT_EQ(aboutShown, 1);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(TForm1Test, ExplorerBoxShowsItsHintOnlyWhileUnchecked)
{
    const QString hint = QString::fromLatin1(TForm1::checkBox1Hint);
    EXPECT_EQ(ui.CheckBox1->toolTip(), hint);
    QTest::mouseClick(ui.CheckBox1, Qt::LeftButton);
    EXPECT_TRUE(ui.CheckBox1->isChecked());
    EXPECT_TRUE(ui.CheckBox1->toolTip().isEmpty());
    QTest::mouseClick(ui.CheckBox1, Qt::LeftButton);
    EXPECT_EQ(ui.CheckBox1->toolTip(), hint);
}

TEST_F(TForm1Test, BusyStateDisablesTheFindAndScanModesOnly)
{
    ui.RadioButton7->setChecked(true);
    form.ThreadSafetyON();
    const QWidget* busy[]
        = { ui.RadioButton3, ui.RadioButton7, ui.RadioButton4, ui.RadioButton5, ui.RadioButton8 };
    for (const QWidget* widget : busy)
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    EXPECT_FALSE(form.Tray->ScanNOW1->isEnabled());
    EXPECT_FALSE(form.Tray->DisableAutoscan1->isEnabled());
    EXPECT_TRUE(ui.RadioButton7->isChecked());
    const QWidget* usable[]
        = { ui.RadioButton1, ui.RadioButton2, ui.Button1, ui.Button2, ui.Button3, ui.Button4 };
    for (const QWidget* widget : usable)
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();

    form.ThreadSafetyOFF();
    for (const QWidget* widget : busy)
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    EXPECT_TRUE(form.Tray->ScanNOW1->isEnabled());
    EXPECT_TRUE(form.Tray->DisableAutoscan1->isEnabled());
}

TEST_F(TForm1Test, TrayWordSetsTheTrayStartFlagOnlyAsFirstArgument)
{
    form.FormCreate({ "scan", "tray" });
    EXPECT_FALSE(form.trayStart());
    form.FormCreate({ "TrAy" });
    EXPECT_TRUE(form.trayStart());
}

} // namespace

namespace {

std::string settingsWith(const std::string& lastScan, const std::vector<std::string>& recent)
{
    std::string text = ";Tolm for windows 95 - Please do not edit this file.\r\n[curstring]\r\n\r\n"
                       "[lastscan]\r\n"
        + lastScan + "\r\n[lastsearch]\r\n";
    for (const std::string& entry : recent)
        text += entry + "\r\n";
    return text + "[autoscan]\r\n\r\n\r\n";
}

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

TEST_F(TForm1Test, FirstShowCreatesTheSettingsFileWithAnEmptyText)
{
    EXPECT_EQ(windir.read("tolmwin.ini"), settingsWith("", { "", "", "", "", "", "" }));
    EXPECT_TRUE(ui.ComboBox1->currentText().isEmpty());
    EXPECT_TRUE(ui.ComboBox1->hasFocus());
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(TForm1Test, ShowingTheWindowLoadsTheRecentFoldersNewestFirstAllSelected)
{
    form.hide();
    windir.write("tolmwin.ini", settingsWith("", { "A", "B", "C", "D", "E", "F" }));
    ui.RadioButton7->setChecked(true);
    showForm();
    // OnShow runs the Open Folder handler without checking its button.
    EXPECT_TRUE(ui.RadioButton7->isChecked());
    EXPECT_EQ(items(ui.ComboBox1), QStringList({ "F", "E", "D", "C", "B", "A" }));
    EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("F"));
    EXPECT_EQ(ui.ComboBox1->lineEdit()->selectedText(), QStringLiteral("F"));
    EXPECT_TRUE(ui.ComboBox1->isEnabled());
    EXPECT_EQ(ui.ComboBox1->maxVisibleItems(), 6);
}

TEST_F(TForm1Test, AnInvalidSettingsFileIsReplacedOnceWithAMessage)
{
    ui.RadioButton7->setChecked(true);
    windir.write("tolmwin.ini", "only\r\nfive\r\nlines\r\nin\r\nit\r\n");
    ui.RadioButton1->setChecked(true);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Information);
    EXPECT_EQ(messages.boxes()[0].text, "Removed invalid or old TOLMWIN.INI in Windows directory");
    EXPECT_EQ(windir.read("tolmwin.ini"), settingsWith("", { "", "", "", "", "", "" }));
}

TEST_F(TForm1Test, ExceptModeOffersTheLastScanLettersAndSixEmptyLines)
{
    windir.write("tolmwin.ini", settingsWith("FG", { "A", "B", "C", "D", "E", "F" }));
    ui.RadioButton4->click();
    EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("FG"));
    EXPECT_EQ(items(ui.ComboBox1), QStringList({ "", "", "", "", "", "" }));
    EXPECT_TRUE(ui.ComboBox1->hasFocus());
    EXPECT_FALSE(ui.CheckBox1->isEnabled());
}

TEST_F(TForm1Test, ExceptModeWithoutASettingsFileReportsTheErrorAndStops)
{
    std::remove(windir.file("tolmwin.ini").c_str());
    ui.ComboBox1->setEditText(QStringLiteral("typed"));
    ui.RadioButton4->click();
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].kind, BoxKind::Error);
    EXPECT_EQ(form.statusText().toStdString(),
        " Enter the drive letters of the drives NOT to scan, then press start.");
    EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("typed"));
}

} // namespace

namespace {

TEST_F(TForm1Test, OpenFolderStartOpensTheMatchAndReloadsTheRecentFolders)
{
    windir.dir.mkdirs("c/Music/Jazz");
    windir.write("tolmwin.dat", "C:\\\r\nC:\\Music\r\nC:\\Music\\Jazz\r\n");
    ui.ComboBox1->setEditText(QStringLiteral("jazz"));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_EQ(commands.commandLines(), std::vector<std::string> { "explorer C:\\Music\\Jazz" });
    EXPECT_EQ(ui.ComboBox1->itemText(0), QStringLiteral("jazz"));
    EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("jazz"));

    ui.CheckBox1->click();
    ui.ComboBox1->setEditText(QStringLiteral("music"));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_EQ(commands.commandLines().back(), "explorer /e,C:\\Music");
    EXPECT_EQ(ui.ComboBox1->itemText(0), QStringLiteral("music"));
    EXPECT_EQ(ui.ComboBox1->itemText(1), QStringLiteral("jazz"));
    EXPECT_TRUE(messages.boxes().empty());
}

// The text as typed reaches the lookup: no completion from the recent folders, no case change.
TEST_F(TForm1Test, TheTypedTextIsSearchedAsTyped)
{
    windir.dir.mkdirs("c/WINDOWS/SYSTEM");
    windir.dir.mkdirs("c/Win");
    windir.dir.mkdirs("c/Tolm Doc");
    windir.write(
        "tolmwin.dat", "C:\\\r\nC:\\WINDOWS\r\nC:\\WINDOWS\\SYSTEM\r\nC:\\Tolm Doc\r\nC:\\Win\r\n");
    struct Case {
        const char* recent;
        const char* typed;
        const char* opened;
    } cases[] = {
        { "WINDOWS\\SYS", "WIN", "explorer C:\\Win" },
        { "Tolm Doc", "Tolm ", "explorer C:\\Tolm Doc" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        form.hide();
        windir.write("tolmwin.ini", settingsWith("", { "", "", "", "", "", c.recent }));
        showForm();
        commands.clear();
        ui.ComboBox1->lineEdit()->clear();
        QTest::keyClicks(ui.ComboBox1->lineEdit(), QString::fromLatin1(c.typed));
        EXPECT_EQ(ui.ComboBox1->currentText(), QString::fromLatin1(c.typed));
        QTest::keyClick(ui.ComboBox1, Qt::Key_Return);
        EXPECT_EQ(commands.commandLines(), std::vector<std::string> { c.opened });
        EXPECT_EQ(ui.ComboBox1->itemText(0), QString::fromLatin1(c.typed));
    }
    // The drop-down of recent folders stays.
    EXPECT_EQ(ui.ComboBox1->count(), 6);

    // Leaving the field keeps the letter case that was typed.
    ui.ComboBox1->lineEdit()->clear();
    QTest::keyClicks(ui.ComboBox1->lineEdit(), QStringLiteral("tolm doc"));
    ui.CheckBox1->setFocus();
    EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("tolm doc"));
}

// Start reads the list off the main thread: the window's events go on while the lookup runs,
// and what it opens, the boxes it brings and the settings it writes are those of before.
TEST_F(TForm1Test, StartLeavesTheMainThreadToTheWindowWhileTheListIsRead)
{
    std::string list;
    for (int i = 0; i < 20000; ++i)
        list += "C:\\filler\\folder " + std::to_string(i) + "\r\n";
    windir.write("tolmwin.dat", "C:\\\r\n" + list + "C:\\TEMP\r\n" + list);
    windir.dir.mkdirs("c/TEMP");
    bool starting = false;
    bool eventDuringStart = false;
    QTimer::singleShot(0, [&] { eventDuringStart = starting; });
    ui.ComboBox1->setEditText(QStringLiteral("temp"));
    starting = true;
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    starting = false;
    EXPECT_TRUE(eventDuringStart);
    EXPECT_EQ(commands.commandLines(), std::vector<std::string> { "explorer C:\\TEMP" });
    ui.ComboBox1->setEditText(QStringLiteral("zzz"));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), std::vector<std::string> { "No Such Thing As zzz." });
}

// A key typed while Start is still at work, after its folder opened, is the user's next text: it
// reaches the field once Start has filled it in, as it would behind a busy window.
TEST_F(TForm1Test, AKeyTypedWhileStartWorksComesAfterStartHasFilledTheField)
{
    windir.write("tolmwin.dat", "C:\\\r\nC:\\TEMP\r\n");
    windir.dir.mkdirs("c/TEMP");
    ui.ComboBox1->setEditText(QStringLiteral("temp"));
    ui.ComboBox1->setFocus();
    bool typedDuringStart = false;
    QTimer::singleShot(0, [&] {
        typedDuringStart = true;
        // As the window system hands a key over: queued, not sent.
        for (QEvent::Type type : { QEvent::KeyPress, QEvent::KeyRelease })
            QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(
                form.windowHandle(), type, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
    });
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    ASSERT_TRUE(typedDuringStart);
    EXPECT_EQ(commands.commandLines(), std::vector<std::string> { "explorer C:\\TEMP" });
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.ComboBox1->currentText(), QStringLiteral("x"));
}

TEST_F(TForm1Test, OpenFolderHandsTheLookupAtMost259Characters)
{
    windir.write("tolmwin.dat", "C:\\\r\n");
    ui.ComboBox1->setEditText(QString(300, QLatin1Char('x')));
    QTest::mouseClick(ui.Button1, Qt::LeftButton);
    EXPECT_EQ(messages.texts(),
        std::vector<std::string> { "No Such Thing As " + std::string(259, 'x') + "." });
}

} // namespace

namespace {

TEST_F(TForm1Test, NonVisualPartsStartAsTheWindowStoresThem)
{
    EXPECT_FALSE(form.Tray->TrayIcon1->Active());
    EXPECT_EQ(form.Tray->TrayIcon1->ToolTip(), "Tolm for Windows 95");
    EXPECT_EQ(form.Tray->TrayIcon1->PopupMenu(), form.Tray->PopupMenu1);
    EXPECT_TRUE(tray.calls().empty());
    EXPECT_FALSE(form.Tray->Timer1->Enabled());
    EXPECT_EQ(form.Tray->Timer1->Interval(), 1800000);
    EXPECT_EQ(form.finds().WinThread1->StackSize, 8192);
    EXPECT_EQ(form.scans().WinThread2->StackSize, 8192);
    EXPECT_EQ(form.Tray->ScanNOW1->text(), QStringLiteral("&Scan Disks NOW !"));
    EXPECT_EQ(form.Tray->DisableAutoscan1->text(), QStringLiteral("Disable Autoscan"));
    EXPECT_FALSE(form.Tray->DisableAutoscan1->isChecked());
    EXPECT_FALSE(ui.CheckBox2->isChecked());
}

} // namespace

// Open Folder checked already: a click on it, or Alt+O, checks nothing, and yet brings the
// newest recent folder back into the field, selected, with the keyboard there.
TEST_F(TForm1Test, TheCheckedOpenFolderClickedOrByItsKeyReloadsTheNewestRecentFolder)
{
    windir.write("tolmwin.ini", settingsWith("", { "A", "B", "C", "D", "E", "F" }));
    const std::function<void()> ways[] = {
        [this] { QTest::mouseClick(ui.RadioButton1, Qt::LeftButton); },
        [this] { QTest::keyClick(&form, Qt::Key_O, Qt::AltModifier); },
    };
    for (const auto& way : ways) {
        ASSERT_TRUE(ui.RadioButton1->isChecked());
        ui.ComboBox1->setEditText(QStringLiteral("typed"));
        ui.Button2->setFocus();
        way();
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return ui.ComboBox1->currentText() == QStringLiteral("F"); }));
        EXPECT_EQ(ui.ComboBox1->lineEdit()->selectedText(), QStringLiteral("F"));
        EXPECT_TRUE(ui.ComboBox1->hasFocus() || ui.ComboBox1->lineEdit()->hasFocus());
    }
}
