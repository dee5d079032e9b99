#pragma once

#include <QFont>
#include <QString>
#include <Qt>

#include <functional>
#include <string>

class QPushButton;
class QWidget;

namespace tolm {

class MessageBoxService;

// The fonts that the windows were drawn with, at their pixel sizes and never scaled with the
// desktop's font settings. Each name falls back to a metric-compatible Linux font (Liberation),
// then to DejaVu, so texts keep the widths that the layouts were made for. "System" is the old
// bold sans-serif screen font.
QFont formFont(const QString& family, int pixelSize, bool bold = false);

// Shows w in its palette's normal text and background colours in every state, the disabled one
// included, so that a disabled control used as a read-only display stays readable. Text and
// background come from one palette, so any colour scheme, a dark one included, keeps them apart.
void useReadableText(QWidget* w);

// Window flags of a tool window: small caption with only a close box, kept above other windows.
Qt::WindowFlags toolWindowFlags();

// Names a secondary window, captions it and gives it its form font. Closing such a window
// only hides it and never ends the program, even when no other window is on screen.
void setUpSecondaryWindow(
    QWidget* w, const QString& name, const QString& caption, const QFont& font);

// The folder text that the open-folder lookup gets from the main window's text field: its
// buffer holds 259 characters, and a UTF-8 sequence is never cut in two.
std::string lookupText(const QString& text);

// Moves the window, frame included, to the middle of its screen's available area.
void centreOnScreen(QWidget* w);

// Shows a window, or brings it forward when it is visible already.
void presentWindow(QWidget* w);

// F1 anywhere in help's window presses help, as the desktop's help key does.
void pressOnHelpKey(QPushButton* help);

// The application's general error handler: runs a handler, shows an escaping error's text in
// an error box of boxes (a main-thread backend) and lets the program go on.
void guardedCall(MessageBoxService& boxes, const std::function<void()>& handler);

} // namespace tolm
