#include "TrayShellQt.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>

#include <algorithm>
#include <cstdio>

namespace tolm {

TrayShellQt::TrayShellQt() = default;
TrayShellQt::~TrayShellQt() = default;

TrayShellQt::Entry* TrayShellQt::find(const TrayWindow* window)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
        [&](const Entry& entry) { return entry.window == window; });
    return it == m_entries.end() ? nullptr : &*it;
}

QSystemTrayIcon* TrayShellQt::iconFor(const TrayWindow* window) const
{
    for (const Entry& entry : m_entries)
        if (entry.window == window)
            return entry.icon.get();
    return nullptr;
}

void TrayShellQt::apply(Entry& entry, const TrayIconRecord& record)
{
    entry.icon->setIcon(record.icon);
    entry.icon->setToolTip(QString::fromStdString(record.toolTip));
    // An XEmbed icon would open a context menu by itself, beside the program's own.
    if (hostDrawsMenus() && entry.icon->contextMenu() != record.menu)
        entry.icon->setContextMenu(record.menu);
}

bool TrayShellQt::hostDrawsMenus()
{
    if (!m_hostDrawsMenus) {
        // Only the desktop platforms' themes make StatusNotifierItems (not offscreen, say).
        const QString platform = QGuiApplication::platformName();
        if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland"))) {
            m_hostDrawsMenus = false;
            return false;
        }
        QDBusMessage get
            = QDBusMessage::createMethodCall(QStringLiteral("org.kde.StatusNotifierWatcher"),
                QStringLiteral("/StatusNotifierWatcher"),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        get << QStringLiteral("org.kde.StatusNotifierWatcher")
            << QStringLiteral("IsStatusNotifierHostRegistered");
        // Qt asks the same, as blocking, when it makes the first icon; the watcher is a part of
        // the desktop shell and answers at once or is not there.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 2000);
        m_hostDrawsMenus = reply.type() == QDBusMessage::ReplyMessage
            && !reply.arguments().isEmpty()
            && reply.arguments().first().value<QDBusVariant>().variant().toBool();
    }
    return *m_hostDrawsMenus;
}

bool TrayShellQt::notifyIcon(TrayOperation operation, const TrayIconRecord& record)
{
    Entry* entry = find(record.window);
    switch (operation) {
    case TrayOperation::Add: {
        if (entry || !record.window)
            return false;
        if (!QSystemTrayIcon::isSystemTrayAvailable() && !m_toldNoTray) {
            std::fputs("tolmwin: the desktop has no notification area; the tray icon stays hidden "
                       "until one appears\n",
                stderr);
            m_toldNoTray = true;
        }
        Entry& added
            = m_entries.emplace_back(Entry { record.window, std::make_unique<QSystemTrayIcon>() });
        apply(added, record);
        QObject::connect(added.icon.get(), &QSystemTrayIcon::activated,
            [this, window = record.window](
                QSystemTrayIcon::ActivationReason reason) { activated(window, reason); });
        added.icon->show();
        return true;
    }
    case TrayOperation::Modify:
        if (!entry)
            return false;
        apply(*entry, record);
        return true;
    case TrayOperation::Delete:
        if (!entry)
            return false;
        // Often asked from a handler of the icon's own click: the icon must outlive the signal.
        entry->icon->hide();
        entry->icon->disconnect();
        entry->icon.release()->deleteLater();
        std::erase_if(m_entries, [&](const Entry& e) { return &e == entry; });
        return true;
    }
    return false;
}

void TrayShellQt::activated(const TrayWindow* window, QSystemTrayIcon::ActivationReason reason)
{
    TrayMouse mouse = TrayMouse::LeftUp;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        mouse = TrayMouse::LeftUp;
        break;
    case QSystemTrayIcon::DoubleClick:
        mouse = TrayMouse::LeftDoubleClick;
        break;
    case QSystemTrayIcon::Context:
        mouse = TrayMouse::RightUp;
        break;
    case QSystemTrayIcon::MiddleClick:
        mouse = TrayMouse::MiddleUp;
        break;
    case QSystemTrayIcon::Unknown:
        return;
    }
    if (Entry* entry = find(window))
        entry->window->trayMouse(mouse);
}

QPoint TrayShellQt::cursorPos()
{
    return QCursor::pos();
}

void TrayShellQt::setForegroundApplication()
{
    // Nothing to do: a Qt pop-up grabs the pointer, so it closes on a click elsewhere even when
    // no window of the program is active.
}

void TrayShellQt::popupMenu(QMenu& menu, QPoint pos)
{
    if (!hostDrawsMenus())
        menu.exec(pos);
}

bool TrayShellQt::available()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace tolm
