/*
 * Plays a D-Bus peer that shares one thread with the objects it calls. Each request passes through
 * call, which sends it without blocking and runs the event loop until the answer is in. The
 * property and name lookups build on call and turn an error into an empty map or false. Subscribed
 * signals take the other way in, through the received slot into signalsSeen.
 */
#include "BusHost.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusPendingCall>
#include <QTest>

namespace tolm::test {

namespace {
const QString Name = QStringLiteral("tolm-test-host");
} // namespace

BusHost::BusHost()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, Name))
{ }

BusHost::~BusHost()
{
    // m_connection still holds a reference here, so the connection closes only when that member is
    // destroyed after this body. Giving up the name lets the next host open a fresh one.
    QDBusConnection::disconnectFromBus(Name);
}

QDBusMessage BusHost::call(const QString& service, const QString& path, const QString& interface,
    const QString& method, const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    QDBusPendingCall pending = m_connection.asyncCall(message);
    // On a timeout pending has no reply to give, so an error message is built instead, and callers
    // need to check only the message type.
    const bool answered = QTest::qWaitFor([&] { return pending.isFinished(); }, 10000);
    // The signals that came before the answer wait among this thread's events by now.
    QCoreApplication::sendPostedEvents();
    return answered ? pending.reply()
                    : QDBusMessage::createError(QStringLiteral("tolm.test.NoAnswer"),
                        QStringLiteral("no answer to ") + method);
}

QVariantMap BusHost::properties(
    const QString& service, const QString& path, const QString& interface)
{
    const QDBusMessage reply = call(service, path,
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"), { interface });
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return qdbus_cast<QVariantMap>(reply.arguments().constFirst());
}

bool BusHost::nameHasOwner(const QString& name)
{
    const QDBusMessage reply
        = call(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), { name });
    // False also stands for an error or a missing answer, not only for a name without an owner.
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

bool BusHost::listen(
    const QString& service, const QString& path, const QString& interface, const QString& name)
{
    // The slot takes the whole message, so one slot serves signals with differing arguments.
    return m_connection.connect(service, path, interface, name, this, SLOT(received(QDBusMessage)));
}

} // namespace tolm::test
