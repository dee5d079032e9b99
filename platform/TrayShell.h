#pragma once

#include <QIcon>
#include <QPoint>

#include <cstdint>
#include <string>

class QMenu;

namespace tolm {

// The receiver of the shell's notifications for an icon (a tray component's hidden window).
class TrayWindow {
public:
    virtual ~TrayWindow() = default;

    // message is the record's callback message, wParam the icon number, lParam the mouse message
    // (TrayShell::WmLButtonUp and the like). Called on the main thread.
    virtual void trayMessage(std::uint32_t message, std::uint32_t wParam, std::uint32_t lParam) = 0;
};

// The icon record that every shell operation receives.
struct TrayIconRecord {
    std::uint32_t cbSize = 88;
    TrayWindow* hWnd = nullptr;
    std::uint32_t uID = 0;
    std::uint32_t uFlags = 0;
    std::uint32_t uCallbackMessage = 0;
    QIcon hIcon;
    std::string szTip; // UTF-8
    // The icon's pop-up menu, for shells whose host draws the menu itself (StatusNotifierItem);
    // not owned. Others open it through popupMenu.
    QMenu* menu = nullptr;
};

enum class TrayOperation { Add, Modify, Delete };

// The notification area of the desktop: adds, changes and removes icons, and opens pop-up menus.
// Main thread only.
class TrayShell {
public:
    static constexpr std::uint32_t NifMessage = 1;
    static constexpr std::uint32_t NifIcon = 2;
    static constexpr std::uint32_t NifTip = 4;
    static constexpr std::uint32_t WmLButtonUp = 0x202;
    static constexpr std::uint32_t WmLButtonDblClk = 0x203;
    static constexpr std::uint32_t WmRButtonUp = 0x205;
    static constexpr std::uint32_t WmMButtonUp = 0x208;

    virtual ~TrayShell() = default;

    // Adds, modifies or deletes the icon that record.hWnd and record.uID name. False when the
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
};

} // namespace tolm
