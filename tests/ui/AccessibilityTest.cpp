// What assistive technologies read of the windows, through Qt's accessibility interface, and the
// help key.

#include "FakeDriveInfo.h"
#include "FindResultsView.h"
#include "MainWindowFixture.h"
#include "TAboutBox.h"
#include "TForm2.h"
#include "TForm3.h"
#include "TForm5.h"
#include "TScanSetup.h"
#include "TScanSetupHelp.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>

#include <gtest/gtest.h>

using namespace tolm;

namespace {

// A widget without an accessible interface reads as an empty string, so the search for unnamed
// controls lists it.
QString accessible(QWidget* w, QAccessible::Text text)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(text) : QString();
}

// The parts that Qt builds inside a control (a combo box's list, a scroll area's viewport and
// bars) are read through the control; plain containers and other windows (pop-ups) are not
// read as part of this window.
bool isControl(QWidget* w, QWidget* window)
{
    // The class test is an exact match: a plain QWidget is left out, while a subclass with its own
    // meta-object still counts as a control. The window test also guarantees that the walk below
    // meets the window before it runs out of parents.
    if (w->window() != window || w->objectName().startsWith(QLatin1String("qt_"))
        || qobject_cast<QScrollBar*>(w) || w->metaObject() == &QWidget::staticMetaObject)
        return false;
    // The walk starts at the parent, so a combo box is itself a control while the line edit inside
    // it is not. One such container anywhere below the window is enough to leave the widget out.
    for (QWidget* up = w->parentWidget(); up != window; up = up->parentWidget()) {
        if (qobject_cast<QComboBox*>(up) || qobject_cast<QAbstractScrollArea*>(up)
            || qobject_cast<QMenuBar*>(up))
            return false;
    }
    return true;
}

// Every control of the window that would be read without a name, by class and object name.
QStringList unnamedControls(QWidget* window)
{
    QStringList unnamed;
    // The search goes through all depths of the window, and a name made of blanks counts as none
    // because it is trimmed.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (isControl(w, window) && accessible(w, QAccessible::Name).trimmed().isEmpty())
            unnamed << QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
    }
    return unnamed;
}

class Accessibility : public MainWindowFixture { };

} // namespace

TEST_F(Accessibility, EveryControlOfEveryWindowHasAName)
{
    FakeDriveInfo drives;
    TForm2 help;
    TForm3 diskFree { drives };
    TForm5 results { commands, messages };
    TAboutBox about;
    TScanSetup scanSetup { form };
    TScanSetupHelp scanSetupHelp;
    // The unnamed controls are joined and compared with an empty text, so a failure prints their
    // classes and object names, followed by the window they belong to.
    for (QWidget* window : std::initializer_list<QWidget*> {
             &form, &help, &diskFree, &results, &about, &scanSetup, &scanSetupHelp })
        EXPECT_EQ(unnamedControls(window).join(", ").toStdString(), "")
            << window->objectName().toStdString();
}

TEST_F(Accessibility, TheTextFieldIsNamedForWhatItTakesNotForWhatItHolds)
{
    auto* combo = static_cast<QComboBox*>(byName("ComboBox1"));
    QTest::keyClicks(combo->lineEdit(), "music");
    // The check of all windows skips the field inside a combo box, so its name is tested here
    // beside that of the box. The typed "music" may appear as the value but must leave the name
    // alone.
    for (QWidget* w : { static_cast<QWidget*>(combo), static_cast<QWidget*>(combo->lineEdit()) }) {
        EXPECT_EQ(accessible(w, QAccessible::Name).toStdString(), "Folder name or file mask");
        EXPECT_TRUE(accessible(w, QAccessible::Description).contains("folder to open"));
    }
    EXPECT_EQ(accessible(combo, QAccessible::Value).toStdString(), "music");
    EXPECT_EQ(accessible(ui.StatusBar1, QAccessible::Name).toStdString(), "Status");
    EXPECT_FALSE(accessible(ui.StatusBar1, QAccessible::Description).isEmpty());
}

TEST_F(Accessibility, TheResultsListAndTheReportColumnsSayWhatTheyHold)
{
    TForm5 results { commands, messages };
    EXPECT_EQ(accessible(results.ListBox1, QAccessible::Name), "Files found");
    EXPECT_TRUE(accessible(results.ListBox1, QAccessible::Description).contains("Enter"));

    FakeDriveInfo drives;
    TForm3 diskFree { drives };
    // The numbers of the list boxes do not follow the order of the columns: the drives are in
    // ListBox5 and the totals in ListBox1. Each list is therefore paired with its name by hand.
    const std::pair<QListWidget*, const char*> columns[] = {
        { diskFree.ListBox5, "Drive" },
        { diskFree.ListBox4, "Type" },
        { diskFree.ListBox2, "Capacity" },
        { diskFree.ListBox3, "Free space" },
        { diskFree.ListBox1, "Totals" },
    };
    for (const auto& [list, name] : columns) {
        EXPECT_EQ(accessible(list, QAccessible::Name), name);
        EXPECT_FALSE(accessible(list, QAccessible::Description).isEmpty()) << name;
    }
}

TEST_F(Accessibility, F1OpensTheHelpOfTheWindowsThatHaveAHelpButton)
{
    QTest::keyClick(&form, Qt::Key_F1);
    EXPECT_EQ(helpShown, 1);

    TScanSetup scanSetup { form };
    int scanSetupHelpShown = 0;
    scanSetup.setShowHelp([&] { ++scanSetupHelpShown; });
    scanSetup.show();
    QApplication::setActiveWindow(&scanSetup);
    // The test stops here if the window does not become active, since the key press below is meant
    // for an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&scanSetup));
    QTest::keyClick(&scanSetup, Qt::Key_F1);
    EXPECT_EQ(scanSetupHelpShown, 1);
    // The main window's count stays at 1, so F1 in the scan setup is answered by that window
    // alone.
    EXPECT_EQ(helpShown, 1);
}
