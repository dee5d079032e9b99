#include "WindowActivation.h"

#include "WaylandActivation.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace tolm {

namespace {

constexpr const char* TokenVariable = "XDG_ACTIVATION_TOKEN";
constexpr const char* StartupIdVariable = "DESKTOP_STARTUP_ID";
const QLatin1String TimeMark("_TIME");

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// A compositor acts on an activation only for a mapped surface: a window just shown from the
// tray gets its token once it is on screen (wait). A minimised one gets it at once: the
// compositor may show it as not exposed until the activation restores it.
void activateWhenExposed(
    const QPointer<QWidget>& window, const QString& token, bool wait, int tries = 40)
{
    if (!window || !window->isVisible())
        return;
    QWindow* handle = window->windowHandle();
    if (!wait) {
        WaylandActivation::activate(handle, token);
        return;
    }
    if (handle && handle->isExposed()) {
        WaylandActivation::activate(handle, token);
        return;
    }
    if (tries > 0)
        QTimer::singleShot(50, window,
            [window, token, tries] { activateWhenExposed(window, token, true, tries - 1); });
}

// Where the desktop kept the focus elsewhere: the window asks for attention (urgent).
void askForAttention(QWidget* window)
{
    if (onWayland())
        WaylandActivation::activate(window->windowHandle(), QString());
    else
        QApplication::alert(window);
}

} // namespace

QString WindowActivation::startupIdOfThisStart()
{
    QString id = qEnvironmentVariable(TokenVariable);
    return id.isEmpty() ? qEnvironmentVariable(StartupIdVariable) : id;
}

QString WindowActivation::startupIdForTime(quint32 time)
{
    return TimeMark + QString::number(time);
}

std::optional<quint32> WindowActivation::timeOf(const QString& startupId)
{
    const qsizetype at = startupId.lastIndexOf(TimeMark);
    if (at < 0)
        return std::nullopt;
    bool ok = false;
    const quint32 time = startupId.mid(at + TimeMark.size()).toUInt(&ok);
    if (!ok || time == 0)
        return std::nullopt;
    return time;
}

void WindowActivation::bringForward(QWidget* window, const QString& startupId)
{
    const bool wasShown = window->isVisible();
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    const std::optional<quint32> time = timeOf(startupId);
    window->activateWindow();
    if (time && QGuiApplication::platformName() == QLatin1String("xcb"))
        sendActiveWindow(window, *time);
    QPointer<QWidget> asked(window);
    // On Wayland the launcher's token, not a time, is what lets the window have the focus, and
    // what brings a minimised one back: a client cannot restore itself there.
    if (onWayland() && !startupId.isEmpty() && !time)
        activateWhenExposed(asked, startupId, !wasShown);
    QTimer::singleShot(500, window, [asked] {
        if (asked && asked->isVisible() && !asked->isActiveWindow())
            askForAttention(asked);
    });
}

// Qt asks for the focus with the time of the last event it saw, which a window hidden in the
// tray or behind others has not had for a while: a window manager that prevents focus stealing
// then refuses. The request again with the time of the user's action that asked for the window.
void WindowActivation::sendActiveWindow(QWidget* window, quint32 time)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    static const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!atom)
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t event {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window->winId());
    event.type = atom->atom;
    event.data.data32[0] = 1; // from an application
    event.data.data32[1] = time;
    event.data.data32[2] = XCB_NONE;
    std::free(atom);
    xcb_send_event(connection, 0, screen->root,
        XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
        reinterpret_cast<const char*>(&event));
    xcb_flush(connection);
}

} // namespace tolm
