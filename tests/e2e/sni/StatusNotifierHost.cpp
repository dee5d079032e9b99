/*
 * Receives tray item registrations over D-Bus and plays the host's part towards the items'
 * exported menus. A registration is reduced to a service name, stored once and announced by
 * signal, and the first one also fires the constructor's callback. The menu functions keep no
 * state: each asks the item for its menu path, fetches the whole layout and flattens it into a
 * list of entries. Their calls block for up to five seconds each, and a failure in reading the
 * menu yields an empty list.
 */
#include "StatusNotifierHost.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QVariantMap>

#include <cstdio>

namespace {

struct Entry {
    int id = 0;
    QVariantMap properties;
};

// A dbusmenu layout node (ia{sv}av): the node, then its children depth first.
void readNode(const QDBusArgument& argument, QList<Entry>& out, bool isRoot)
{
    Entry entry;
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    // The root is only the container of the menu, so it is read to advance the argument but not
    // listed.
    if (!isRoot)
        out << entry;
    argument.beginArray();
    while (!argument.atEnd()) {
        // Each child comes wrapped in a variant, whose content is again a structure to be
        // demarshalled by the same function.
        QDBusVariant child;
        argument >> child;
        readNode(child.variant().value<QDBusArgument>(), out, false);
    }
    argument.endArray();
    argument.endStructure();
}

QString menuPath(const QString& service)
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.kde.StatusNotifierItem") << QString("Menu");
    QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::fprintf(stderr, "host: no Menu property: %s\n", qPrintable(reply.errorMessage()));
        return {};
    }
    return reply.arguments()
        .value(0)
        .value<QDBusVariant>()
        .variant()
        .value<QDBusObjectPath>()
        .path();
}

QList<Entry> entries(const QString& service)
{
    const QString path = menuPath(service);
    if (path.isEmpty() || path == "/NO_DBUSMENU") {
        std::fprintf(stderr, "host: the item exports no menu (%s)\n", qPrintable(path));
        return {};
    }
    QDBusMessage layout
        = QDBusMessage::createMethodCall(service, path, "com.canonical.dbusmenu", "GetLayout");
    // Parent 0 is the root, depth -1 asks for all levels, and the empty list asks for every
    // property.
    layout << 0 << -1 << QStringList();
    QDBusMessage reply = QDBusConnection::sessionBus().call(layout, QDBus::Block, 5000);
    // The layout is the second value of the answer, after the revision number, so a shorter reply
    // cannot be read.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() < 2) {
        std::fprintf(stderr, "host: GetLayout failed: %s\n", qPrintable(reply.errorMessage()));
        return {};
    }
    QList<Entry> out;
    readNode(reply.arguments().at(1).value<QDBusArgument>(), out, true);
    return out;
}

} // namespace

StatusNotifierHost::StatusNotifierHost(std::function<void(const QString&)> itemRegistered)
    : m_itemRegistered(std::move(itemRegistered))
{ }

void StatusNotifierHost::RegisterStatusNotifierItem(const QString& service)
{
    // An item may name only its object path; the sender is then the service.
    const QString name = service.startsWith('/') ? message().service() : service;
    if (!m_hostRegistered) {
        // A watcher keeps what registers before its host; the test wants the item to come to
        // the host itself, so it is told apart.
        std::printf("item before the host: %s\n", qPrintable(name));
        std::fflush(stdout);
    }
    // A repeated registration under the same name neither emits the signal again nor reaches the
    // callback.
    if (m_items.contains(name))
        return;
    m_items << name;
    Q_EMIT StatusNotifierItemRegistered(name);
    if (m_itemRegistered) {
        // The member is emptied before the call, so a registration arriving while the callback
        // runs cannot start it a second time.
        auto once = std::move(m_itemRegistered);
        m_itemRegistered = nullptr;
        once(name);
    }
}

void StatusNotifierHost::RegisterStatusNotifierHost(const QString&) { }

void StatusNotifierHost::setHostRegistered(bool registered)
{
    m_hostRegistered = registered;
    if (registered)
        Q_EMIT StatusNotifierHostRegistered();
}

QStringList StatusNotifierHost::menuLayout(const QString& service)
{
    QStringList lines;
    for (const Entry& e : entries(service)) {
        // An entry that sends only the label Quit becomes "Quit|standard|enabled||-1".
        const QVariantMap& p = e.properties;
        // dbusmenu leaves out the properties that have their default values.
        lines << QStringList { p.value("label").toString(), p.value("type", "standard").toString(),
            p.value("enabled", true).toBool() ? "enabled" : "disabled",
            p.value("toggle-type").toString(),
            QString::number(p.value("toggle-state", -1).toInt()) }
                     .join('|');
    }
    return lines;
}

bool StatusNotifierHost::clickEntry(const QString& service, const QString& label)
{
    for (const Entry& e : entries(service)) {
        // The label must match exactly, mnemonic underscore included; the first match in
        // depth-first order is clicked.
        if (e.properties.value("label").toString() != label)
            continue;
        QDBusMessage event = QDBusMessage::createMethodCall(
            service, menuPath(service), "com.canonical.dbusmenu", "Event");
        event << e.id << QString("clicked") << QVariant::fromValue(QDBusVariant(0))
              << uint(QDateTime::currentSecsSinceEpoch());
        // True means that the item answered the event, not that the entry's action has had its
        // effect.
        return QDBusConnection::sessionBus().call(event, QDBus::Block, 5000).type()
            == QDBusMessage::ReplyMessage;
    }
    return false;
}
