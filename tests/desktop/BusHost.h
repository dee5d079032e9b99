#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <ostream>

namespace tolm::test {

// The other end of the program's session bus: a connection of its own to the same bus, as a
// tray host has. Its calls wait for their answers while the test's events run, so that the
// program's objects, on this thread, can answer them.
class BusHost : public QObject {
    Q_OBJECT

public:
    BusHost();
    ~BusHost() override;

    QDBusConnection& connection() { return m_connection; }

    // The answer (a reply or an error) to a call of method; the signals that came before it
    // have been delivered.
    QDBusMessage call(const QString& service, const QString& path, const QString& interface,
        const QString& method, const QVariantList& arguments = {});
    // Every property of interface, by org.freedesktop.DBus.Properties.GetAll; empty on an error.
    QVariantMap properties(const QString& service, const QString& path, const QString& interface);
    bool nameHasOwner(const QString& name);

    // Records the signal name of interface from service at path in signalsSeen.
    bool listen(
        const QString& service, const QString& path, const QString& interface, const QString& name);
    QList<QDBusMessage> signalsSeen;

public Q_SLOTS:
    void received(const QDBusMessage& message) { signalsSeen << message; }

private:
    QDBusConnection m_connection;
};

} // namespace tolm::test

// Properties as test failures show them: key=value, ...
inline void PrintTo(const QVariantMap& map, std::ostream* out)
{
    *out << "{";
    for (auto it = map.begin(); it != map.end(); ++it)
        *out << (it == map.begin() ? " " : ", ") << it.key().toStdString() << "="
             << it.value().toString().toStdString();
    *out << " }";
}
