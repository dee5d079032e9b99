#pragma once

#include <QIcon>
#include <QPoint>

#include <functional>
#include <string>

class QMenu;

namespace tolm {

// A mouse action on an icon, as the shell reports it: a button released, or a double click.
enum class TrayMouse { LeftUp, LeftDoubleClick, RightUp, MiddleUp };

// The receiver of the shell's notifications for an icon (a tray component's hidden window).
class TrayWindow {
public:
    virtual ~TrayWindow() = default;

    // Called on the main thread.
    virtual void trayMouse(TrayMouse action) = 0;
};

// The icon as every shell operation receives it.
struct TrayIconRecord {
    TrayWindow* window = nullptr; // names the icon and receives its mouse actions; not owned
    QIcon icon;
    std::string toolTip; // UTF-8
    // The icon's pop-up menu, for shells whose host draws the menu itself (StatusNotifierItem);
    // not owned. Others open it through popupMenu.
    QMenu* menu = nullptr;
};

enum class TrayOperation { Add, Modify, Delete };

// The notification area of the desktop: adds, changes and removes icons, and opens pop-up menus.
// Main thread only.
class TrayShell {
public:
    virtual ~TrayShell() = default;

    // Adds, modifies or deletes the icon that record.window names. False when the
    // shell refuses (an icon added twice, changed or deleted while absent).
    virtual bool notifyIcon(TrayOperation operation, const TrayIconRecord& record) = 0;

    // The mouse position in screen co-ordinates.
    virtual QPoint cursorPos() = 0;

    // Brings the application to the foreground, so that a pop-up menu closes on a click elsewhere.
    virtual void setForegroundApplication() = 0;

    // Opens menu at pos and returns when the user has chosen an entry or dismissed it; nothing
    // when the host draws the icon's menu itself.
    virtual void popupMenu(QMenu& menu, QPoint pos) = 0;

    // Whether the desktop has a notification area now. Without one an added icon waits, unseen,
    // until one appears.
    virtual bool available() = 0;

    // changed runs, on the main thread, whenever available() may have changed: a tray host
    // came or went. Shells that cannot tell never run it.
    virtual void setAvailabilityChanged(std::function<void()> changed)
    {
        m_availabilityChanged = std::move(changed);
    }

protected:
    void availabilityChanged()
    {
        if (m_availabilityChanged)
            m_availabilityChanged();
    }

private:
    std::function<void()> m_availabilityChanged;
};

} // namespace tolm
