// Every window of the program as the user sees it: its icon, and its texts readable under a
// light and a dark colour scheme.
#include "AppIcon.h"
#include "FakeDriveInfo.h"
#include "FindResultsModel.h"
#include "FindResultsView.h"
#include "FindSink.h"
#include "MainWindowFixture.h"
#include "TAboutBox.h"
#include "TForm2.h"
#include "TForm3.h"
#include "TForm5.h"
#include "TScanSetup.h"
#include "TScanSetupHelp.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>
#include <map>
#include <set>
#include <string>

using namespace tolm;

namespace {

// A dark scheme as desktops ship it (Breeze Dark's colours).
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x31, 0x36, 0x3b), text(0xef, 0xf0, 0xf1), base(0x23, 0x26, 0x29);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::HighlightedText, text);
    p.setColor(QPalette::Light, QColor(0x40, 0x46, 0x4c));
    p.setColor(QPalette::Midlight, QColor(0x3a, 0x3f, 0x45));
    p.setColor(QPalette::Mid, QColor(0x25, 0x29, 0x2c));
    p.setColor(QPalette::Dark, QColor(0x1a, 0x1c, 0x1e));
    p.setColor(QPalette::Shadow, QColor(0x10, 0x11, 0x12));
    // Has to follow the general colours: setColor without a group sets all groups, so an earlier
    // disabled colour would be overwritten.
    for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, QColor(0x6e, 0x71, 0x75));
    return p;
}

// Sets the application's palette for as long as it lives; made before the windows.
struct PaletteScope {
    // The old palette is saved in the initialiser list, before the body replaces it, so the
    // destructor can put it back for the tests that follow.
    explicit PaletteScope(const QPalette& palette)
        : saved(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    ~PaletteScope() { QApplication::setPalette(saved); }
    QPalette saved;
};

// Relative luminance as the web accessibility guidelines define it, from 0 for black to 1 for
// white. Each channel is made linear before weighting.
double luminance(QRgb c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

// The contrast of the text drawn in an area: its commonest colour is the background, the colour
// that stands out most from it the ink. 1 when the area holds one colour only.
double inkContrast(const QImage& picture, const QRect& area)
{
    // The alpha bits are forced on, so that pixels of the same colour count together whatever
    // their alpha. The area must lie inside the picture.
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y) | 0xff000000u];
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most) {
            background = colour;
            most = count;
        }
    // Black on white gives (1 + 0.05) / (0 + 0.05) = 21. Taking the strongest contrast keeps the
    // paler pixels at smoothed letter edges from lowering the result.
    double best = 1;
    const double lb = luminance(background);
    for (const auto& [colour, count] : counts) {
        const double li = luminance(colour);
        best = std::max(best, (std::max(li, lb) + 0.05) / (std::min(li, lb) + 0.05));
    }
    return best;
}

// Where a widget draws its text, in its window's co-ordinates; empty when it shows none.
QRect textArea(QWidget* w)
{
    QRect local;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (!label->text().isEmpty())
            local = label->contentsRect();
    } else if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) {
        local = area->viewport()->geometry();
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        // Other buttons, such as push buttons, fall through with an empty area and are left out.
        // For these two kinds the style is asked for the part beside the indicator, so that the
        // check mark or dot isn't taken for text.
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            local = w->style()->subElementRect(qobject_cast<QCheckBox*>(w)
                    ? QStyle::SE_CheckBoxContents
                    : QStyle::SE_RadioButtonContents,
                &option, w);
        }
    }
    if (local.isEmpty())
        return QRect();
    // Clipped to the widget's own rectangle, as a style may return a contents area that reaches
    // beyond it.
    return QRect(w->mapTo(w->window(), local.topLeft()), local.size())
        .intersected(w->rect().translated(w->mapTo(w->window(), QPoint())));
}

// Runs each test with the style's standard palette for false and the dark one for true.
class WindowLooksTest : public ::testing::TestWithParam<bool> {
protected:
    WindowLooksTest()
        : palette(GetParam() ? darkPalette() : QApplication::style()->standardPalette())
        , form1({ messages, commands, windir.drives, tray, windir.path })
        , form3(drives)
        , form5(commands, messages)
        , scanSetup(form1)
    {
        drives.set('C', DriveType::Fixed, DriveSpace { 1 << 20, 1 << 21 });
        drives.set('D', DriveType::CdRom, DriveSpace { 0, 1 << 22 });
    }

    std::vector<QWidget*> windows()
    {
        return { &form1, &form2, &form3, &form5, &aboutBox, &scanSetup, &scanSetupHelp };
    }

    // Members are built in this order and destroyed in reverse, so the palette is set before the
    // first window exists and restored after the last is gone. The helpers likewise precede the
    // windows that are given them.
    PaletteScope palette;
    ScratchWindowsDir windir;
    RecordingMessageBox messages;
    RecordingCommandLine commands;
    TrayShellRecorder tray;
    FakeDriveInfo drives;
    TForm1 form1;
    TForm2 form2;
    TForm3 form3;
    TForm5 form5;
    TAboutBox aboutBox;
    TScanSetup scanSetup;
    TScanSetupHelp scanSetupHelp;
};

TEST_P(WindowLooksTest, EveryTextStandsOutFromItsBackground)
{
    for (QWidget* window : windows())
        window->show();
    // The result list needs a row, as an empty list would have a contrast of 1 and fail. Flushing
    // brings the result into the list at once.
    form5.findSink().addResult("C:\\WINDOWS\\NOTEPAD.EXE");
    form5.flushFindUpdates();
    // Makes the row current without selecting it, so the text is checked in the look of a current,
    // unselected row.
    form5.ListBox1->selectionModel()->setCurrentIndex(
        form5.results->index(0), QItemSelectionModel::NoUpdate);
    QCoreApplication::processEvents();

    std::set<std::string> checked;
    for (QWidget* window : windows()) {
        // The grab covers the whole window, which matches the window co-ordinates that textArea
        // returns.
        const QImage picture = window->grab().toImage();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            const QRect area = textArea(w);
            if (area.isEmpty() || !w->isVisible())
                continue;
            const std::string name
                = window->objectName().toStdString() + "." + w->objectName().toStdString();
            // Remembered so that the list below can catch a text that was passed over because it
            // was hidden or had no area.
            checked.insert(name);
            // 4.5 is the guidelines' minimum contrast for text of normal size.
            EXPECT_GE(inkContrast(picture, area), 4.5) << name;
        }
    }
    // Among them every text whose colours the windows set themselves.
    for (const char* name : { "Form1.Panel1", "Form2.Panel1", "Form2.Memo1", "Form3.ListBox1",
             "Form3.ListBox2", "Form3.ListBox3", "Form3.ListBox4", "Form3.ListBox5",
             "Form5.ListBox1", "Form5.Panel1", "Form5.Panel3", "Form5.CheckBox1",
             "AboutBox.ProductName", "AboutBox.Version", "ScanSetupHelp.Memo1" })
        EXPECT_TRUE(checked.count(name)) << name;
}

TEST_P(WindowLooksTest, EveryWindowShowsTheProgramsIcon)
{
    // QIcon has no comparison of its own, so both icons are drawn at 32 by 32 and compared as
    // pictures.
    const QImage expected = appIcon().pixmap(32, 32).toImage();
    for (QWidget* window : windows())
        EXPECT_EQ(window->windowIcon().pixmap(32, 32).toImage(), expected)
            << window->objectName().toStdString();
}

// The last argument names the runs, so a failure is listed under "Dark" or "Light" and not under a
// number.
INSTANTIATE_TEST_SUITE_P(Palettes, WindowLooksTest, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

} // namespace
