#pragma once

#include "HandOverQueue.h"
#include "TrayShell.h"

#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace tolm {

// One icon with a tool tip in the desktop's notification area, and its mouse actions as events:
// a left click, a left double click, and a right click that opens PopupMenu at the mouse.
//
// Lives on the main thread, where its events run and where the shell is driven. Active and
// ToolTip may also be set from worker threads: the value is stored at once and the shell call
// follows on the main thread. Everything else is main thread only, and the workers that set
// those two must be gone before the component is destroyed.
class TTrayIcon : public QObject, private TrayWindow {
public:
    using TNotifyEvent = std::function<void(TTrayIcon* Sender)>;
    using TMouseEvent = std::function<void(
        TTrayIcon* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;

    // The longest tool tip, in characters; longer ones are cut.
    static constexpr std::size_t MaxToolTip = 62;

    // Does not take ownership of shell, which must outlive the component.
    explicit TTrayIcon(TrayShell& shell, QObject* parent = nullptr);
    // Removes the icon from the notification area if it is shown.
    ~TTrayIcon() override;

    bool Active() const;
    void setActive(bool value); // true adds the icon, false deletes it

    // Stored only: there is no form designer at run time.
    bool ShowDesigning() const;
    void setShowDesigning(bool value);

    QIcon Icon() const;
    void setIcon(const QIcon& value);

    std::string ToolTip() const;
    void setToolTip(const std::string& value); // UTF-8; cut to MaxToolTip characters

    // Not owned; the menu is forgotten when it is destroyed.
    QMenu* PopupMenu() const;
    void setPopupMenu(QMenu* value);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnRightClick;

private:
    // The hidden window's handler of the shell's notifications.
    void trayMouse(TrayMouse action) override;

    void fillRecord();
    void showActive();
    void add();
    void modify();
    void playToolTips();
    void remove();
    void rightClick();
    void onMainThread(std::function<void()> work);

    TrayShell& m_shell;
    TrayIconRecord m_record;
    QIcon m_icon;
    QPointer<QMenu> m_popupMenu;
    bool m_showDesigning = false;
    bool m_shown = false; // added and not deleted since; main thread only
    HandOverQueue m_shellWork;

    mutable std::mutex m_mutex; // guards the two that workers write
    std::string m_toolTip;
    std::deque<std::string> m_unplayedTips; // set, not yet sent to the shell
    bool m_active = false;
};

} // namespace tolm
