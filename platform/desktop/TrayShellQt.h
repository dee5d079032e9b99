#pragma once

#include "TrayShell.h"

#include <memory>
#include <optional>
#include <vector>

class QDBusPendingCallWatcher;
class QDBusServiceWatcher;
class QObject;
class QSystemTrayIcon;
class QTimer;

namespace tolm {

class StatusNotifierItem;

// The notification area through QSystemTrayIcon (a StatusNotifierItem or an XEmbed tray icon,
// whichever the desktop offers). Without a tray host it says so once on standard error.
// A StatusNotifierItem host gets the icon's menu exported over D-Bus and draws it at the icon
// itself; the program then opens no menu of its own, so no call of the host waits on one.
//
// Qt settles on its kind of icon once, when the first one is made; a StatusNotifierWatcher that
// comes later (sway, then waybar) would never see one. The shell watches the watcher's name:
// once one with a host is there while Qt's icons are not StatusNotifierItems, each icon gets a
// StatusNotifierItem of the program's own in their place, for as long as the watcher stays.
// A watcher may come before its host (a panel that starts later, a host that restarts), so
// the items register again whenever a host registers. Hosts that come and go are told through
// setAvailabilityChanged. The watcher is asked without waiting, except at the first icon
// when no answer is in yet: Qt decides its kind of icon at that moment.
class TrayShellQt : public TrayShell {
public:
    TrayShellQt();
    ~TrayShellQt() override;

    bool notifyIcon(TrayOperation operation, const TrayIconRecord& record) override;
    QPoint cursorPos() override;
    void setForegroundApplication() override;
    void popupMenu(QMenu& menu, QPoint pos) override;
    bool available() override;

    // The Qt icon that stands for an added icon, or null.
    QSystemTrayIcon* iconFor(const TrayWindow* window) const;
    // The program's own StatusNotifierItem that stands in for it, or null.
    StatusNotifierItem* ownItemFor(const TrayWindow* window) const;

private:
    struct Entry; // an added icon, with the Qt icon and the own item that stand for it

    Entry* find(const TrayWindow* window);
    void apply(Entry& entry, const TrayIconRecord& record);
    void activated(const TrayWindow* window, TrayMouse mouse);

    // Whether the icons are StatusNotifierItems, as Qt decides once per process: when a
    // StatusNotifierWatcher with a registered host is on the session bus.
    bool hostDrawsMenus();
    // Asks the watcher whether a host is registered; the answer comes to hostAnswered.
    void askWatcher();
    void hostAnswered(bool host);
    void useOwnItem(Entry& entry, bool own);
    void pollXEmbedTray();

    std::vector<Entry> m_entries;
    bool m_toldNoTray = false;
    std::optional<bool> m_hostDrawsMenus;
    bool m_watcherHost = false; // a watcher with a host, for the program's own items
    bool m_answered = false; // whether m_watcherHost holds an answer of the watcher
    QDBusPendingCallWatcher* m_asking = nullptr; // the latest question, until its answer
    bool m_xembedTray = false; // last seen, while Qt's icons are XEmbed ones
    std::unique_ptr<QObject> m_context; // of the connections below
    QDBusServiceWatcher* m_watcher = nullptr;
    QTimer* m_poll = nullptr;
};

} // namespace tolm
