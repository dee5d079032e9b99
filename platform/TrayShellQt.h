#pragma once

#include "TrayShell.h"

#include <QSystemTrayIcon>

#include <memory>
#include <optional>
#include <vector>

namespace tolm {

// The notification area through QSystemTrayIcon (a StatusNotifierItem or an XEmbed tray icon,
// whichever the desktop offers). Without a tray host it says so once on standard error.
// A StatusNotifierItem host gets the icon's menu exported over D-Bus and draws it at the icon
// itself; the program then opens no menu of its own, so no call of the host waits on one.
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

private:
    struct Entry {
        TrayWindow* window;
        std::unique_ptr<QSystemTrayIcon> icon;
    };

    Entry* find(const TrayWindow* window);
    void apply(Entry& entry, const TrayIconRecord& record);
    void activated(const TrayWindow* window, QSystemTrayIcon::ActivationReason reason);

    // Whether the icons are StatusNotifierItems, as Qt decides once per process: when a
    // StatusNotifierWatcher with a registered host is on the session bus.
    bool hostDrawsMenus();

    std::vector<Entry> m_entries;
    bool m_toldNoTray = false;
    std::optional<bool> m_hostDrawsMenus;
};

} // namespace tolm
