#include "TrayShellQt.h"

#include "StatusNotifierItem.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace tolm {

namespace {
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

// The watcher's signals reach slots only.
class WatcherSignals : public QObject {
    Q_OBJECT

public:
    WatcherSignals(std::function<void()> hostsChanged, QObject* parent)
        : QObject(parent)
        , m_hostsChanged(std::move(hostsChanged))
    { }

public Q_SLOTS:
    void hostsChanged() { m_hostsChanged(); }

private:
    std::function<void()> m_hostsChanged;
};

bool onDesktopPlatform()
{
    // Only the desktop platforms' themes make StatusNotifierItems (not offscreen, say).
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

// The watcher's answer to IsStatusNotifierHostRegistered; none (no watcher) is false.
bool hostIn(const QDBusMessage& reply)
{
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

// The click that Qt's reason stands for; none for a reason Qt cannot tell.
std::optional<TrayMouse> mouseOf(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return TrayMouse::LeftUp;
    case QSystemTrayIcon::DoubleClick:
        return TrayMouse::LeftDoubleClick;
    case QSystemTrayIcon::Context:
        return TrayMouse::RightUp;
    case QSystemTrayIcon::MiddleClick:
        return TrayMouse::MiddleUp;
    case QSystemTrayIcon::Unknown:
        break;
    }
    return std::nullopt;
}
} // namespace

struct TrayShellQt::Entry {
    TrayWindow* window;
    std::unique_ptr<QSystemTrayIcon> icon;
    TrayIconRecord record;
    std::unique_ptr<StatusNotifierItem> own;
};

TrayShellQt::TrayShellQt()
    : m_context(std::make_unique<QObject>())
{
    if (!onDesktopPlatform())
        return;
    m_watcher = new QDBusServiceWatcher(WatcherService, QDBusConnection::sessionBus(),
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration,
        m_context.get());
    QObject::connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, m_context.get(),
        [this] { askWatcher(); });
    QObject::connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, m_context.get(),
        [this] { askWatcher(); });
    // Bound to the name, so they reach a watcher that comes later or again.
    auto* hosts = new WatcherSignals([this] { askWatcher(); }, m_context.get());
    for (const char* signal : { "StatusNotifierHostRegistered", "StatusNotifierHostUnregistered" })
        QDBusConnection::sessionBus().connect(WatcherService, WatcherPath, WatcherService,
            QString::fromLatin1(signal), hosts, SLOT(hostsChanged()));
    askWatcher();
    m_poll = new QTimer(m_context.get());
    m_poll->setInterval(1000);
    QObject::connect(m_poll, &QTimer::timeout, m_context.get(), [this] { pollXEmbedTray(); });
}

TrayShellQt::~TrayShellQt()
{
    m_entries.clear();
    m_context.reset();
}

StatusNotifierItem* TrayShellQt::ownItemFor(const TrayWindow* window) const
{
    for (const Entry& entry : m_entries)
        if (entry.window == window)
            return entry.own.get();
    return nullptr;
}

void TrayShellQt::askWatcher()
{
    QDBusMessage get = QDBusMessage::createMethodCall(WatcherService, WatcherPath,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // The watcher is a part of the desktop shell and answers at once or is not there. An
    // answer to an older question is stale by the time it comes.
    delete m_asking;
    m_asking = nullptr;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_watcherHost = false;
        m_answered = true;
        return;
    }
    m_asking = new QDBusPendingCallWatcher(bus.asyncCall(get, 2000), m_context.get());
    QObject::connect(m_asking, &QDBusPendingCallWatcher::finished, m_context.get(),
        [this](QDBusPendingCallWatcher* asked) {
            const bool host = hostIn(asked->reply());
            asked->deleteLater();
            m_asking = nullptr;
            hostAnswered(host);
        });
}

void TrayShellQt::hostAnswered(bool host)
{
    m_watcherHost = host;
    m_answered = true;
    // Qt's own StatusNotifierItems find a new watcher by themselves; icons that Qt made as
    // XEmbed ones, or none, get the program's own in their place while a host is there. A
    // host that registers anew may have come with a watcher that knows no items yet.
    if (m_hostDrawsMenus == false) {
        for (Entry& entry : m_entries) {
            const bool had = bool(entry.own);
            useOwnItem(entry, host);
            if (had && entry.own)
                entry.own->registerWithWatcher();
        }
    }
    availabilityChanged();
}

void TrayShellQt::useOwnItem(Entry& entry, bool own)
{
    if (own == bool(entry.own))
        return;
    if (!own) {
        entry.own.reset();
        entry.icon->show();
        return;
    }
    TrayWindow* window = entry.window;
    entry.own = std::make_unique<StatusNotifierItem>([this, window](TrayMouse action) {
        if (Entry* found = find(window))
            found->window->trayMouse(action);
    });
    entry.own->setIcon(entry.record.icon);
    entry.own->setToolTip(QString::fromStdString(entry.record.toolTip));
    if (!entry.own->publish(entry.record.menu)) {
        entry.own.reset();
        return;
    }
    // One icon: an XEmbed tray that is there as well keeps none.
    entry.icon->hide();
}

// An XEmbed tray says nothing to Qt's icons when it goes; its window is looked for again.
void TrayShellQt::pollXEmbedTray()
{
    if (m_entries.empty() || m_hostDrawsMenus != false) {
        m_poll->stop();
        return;
    }
    const bool tray = QSystemTrayIcon::isSystemTrayAvailable();
    if (m_xembedTray == tray)
        return;
    m_xembedTray = tray;
    availabilityChanged();
}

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
    entry.record = record;
    if (entry.own) {
        entry.own->setIcon(record.icon);
        entry.own->setToolTip(QString::fromStdString(record.toolTip));
    }
    entry.icon->setIcon(record.icon);
    entry.icon->setToolTip(QString::fromStdString(record.toolTip));
    // An XEmbed icon would open a context menu by itself, beside the program's own.
    if (hostDrawsMenus() && entry.icon->contextMenu() != record.menu)
        entry.icon->setContextMenu(record.menu);
}

bool TrayShellQt::hostDrawsMenus()
{
    if (!m_hostDrawsMenus) {
        // Qt asks the same, once, when it first looks for a tray or makes the first icon,
        // waiting for the answer; the shell has asked since it was made.
        if (onDesktopPlatform() && !m_answered && m_asking) {
            // Delivers the answer to hostAnswered, unless the call could not be made.
            QDBusPendingCallWatcher* asking = m_asking;
            asking->waitForFinished();
            if (!m_answered) {
                m_watcherHost = hostIn(asking->reply());
                m_answered = true;
            }
        }
        m_hostDrawsMenus = onDesktopPlatform() && m_watcherHost;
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
        hostDrawsMenus();
        if (!available() && !m_toldNoTray) {
            std::fputs("tolmwin: the desktop has no notification area; the tray icon stays hidden "
                       "until one appears\n",
                stderr);
            m_toldNoTray = true;
        }
        Entry& added = m_entries.emplace_back(
            Entry { record.window, std::make_unique<QSystemTrayIcon>(), {}, nullptr });
        apply(added, record);
        QObject::connect(added.icon.get(), &QSystemTrayIcon::activated,
            [this, window = record.window](QSystemTrayIcon::ActivationReason reason) {
                if (std::optional<TrayMouse> mouse = mouseOf(reason))
                    activated(window, *mouse);
            });
        added.icon->show();
        if (*m_hostDrawsMenus == false) {
            useOwnItem(added, m_watcherHost);
            m_xembedTray = QSystemTrayIcon::isSystemTrayAvailable();
            if (m_poll)
                m_poll->start();
        }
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
        if (entry->own) {
            entry->own->setParent(nullptr);
            entry->own.release()->deleteLater();
        }
        entry->icon->hide();
        entry->icon->disconnect();
        entry->icon.release()->deleteLater();
        std::erase_if(m_entries, [&](const Entry& e) { return &e == entry; });
        return true;
    }
    return false;
}

void TrayShellQt::activated(const TrayWindow* window, TrayMouse mouse)
{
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
    const bool ownItems = std::any_of(
        m_entries.begin(), m_entries.end(), [](const Entry& entry) { return bool(entry.own); });
    if (!hostDrawsMenus() && !ownItems)
        menu.exec(pos);
}

bool TrayShellQt::available()
{
    if (!hostDrawsMenus() && m_watcherHost)
        return true;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace tolm

#include "TrayShellQt.moc"
