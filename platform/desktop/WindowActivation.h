#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace tolm {

// Brings a window of the program forward for a request from outside (a second start, a
// desktop search's "more results"), with the proof of a user's action that the request
// carries, so that the desktop lets the window take the focus: an xdg-activation token on
// Wayland, a startup id with its _TIME stamp on X11. A minimised window is restored; where the
// desktop still keeps the focus elsewhere, the window asks for attention (urgent on X11, an
// activation with a token of its own on Wayland, which compositors show as a request for it).
class WindowActivation {
public:
    // The startup id this process was started with (XDG_ACTIVATION_TOKEN, else
    // DESKTOP_STARTUP_ID), or empty. Qt takes both from the environment when it starts: call
    // this before the application object exists.
    static QString startupIdOfThisStart();

    // The startup id for an X11 timestamp, such as a desktop search passes with its calls.
    static QString startupIdForTime(quint32 time);
    // The X11 timestamp of a startup id: what follows its _TIME.
    static std::optional<quint32> timeOf(const QString& startupId);

    static void bringForward(QWidget* window, const QString& startupId);

private:
    static void sendActiveWindow(QWidget* window, quint32 time);
};

} // namespace tolm
