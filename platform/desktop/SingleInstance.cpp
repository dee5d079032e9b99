/*
 * Decides at start-up whether this process becomes the session's one window, hands its request to
 * a running one, or goes on by itself. claim() first tries to take the bus name through publish();
 * when the name is taken, it compares the holder's program file with its own and then calls the
 * holder, and the kind of reply or error picks the outcome. Once the name is held, m_published
 * makes the destructor give back both name and object, so the instance has to live as long as
 * requests are to arrive.
 */
#include "SingleInstance.h"

#include "WindowRequestsObject.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tolm {

namespace {

QString serviceName()
{
    return QString::fromLatin1(WindowRequestsObject::ServiceName);
}

QString objectPath()
{
    return QString::fromLatin1(WindowRequestsObject::ObjectPath);
}

// The program file of a process, or empty when it cannot be told.
std::filesystem::path programOf(const std::string& process)
{
    // The error_code overload keeps a process that has ended, or whose link may not be read, from
    // throwing; both give an empty path.
    std::error_code error;
    std::filesystem::path program
        = std::filesystem::read_symlink("/proc/" + process + "/exe", error);
    return error ? std::filesystem::path() : program;
}

bool isError(const QDBusMessage& reply, QDBusError::ErrorType type)
{
    // D-Bus errors travel as names, so the type is turned into its name for the comparison.
    return reply.errorName() == QDBusError::errorString(type);
}

void sayNotTolm(uint pid, const std::filesystem::path& program)
{
    std::fprintf(stderr,
        "tolmwin: %s is held by another program (process %u%s%s), not by Tolm: this Tolm runs "
        "on its own, without handing over to a running one\n",
        WindowRequestsObject::ServiceName, pid, program.empty() ? "" : ", ", program.c_str());
}

} // namespace

SingleInstance::SingleInstance(WindowRequests& requests)
    : m_object(std::make_unique<WindowRequestsObject>(requests))
{ }

SingleInstance::~SingleInstance()
{
    // Nothing is left to give back otherwise: a publish() that failed after exporting the object
    // has already withdrawn it.
    if (!m_published)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The reverse of publish(): the name goes first, so that no call reaches the name with its
    // object gone.
    bus.unregisterService(serviceName());
    bus.unregisterObject(objectPath());
}

SingleInstance::Publication SingleInstance::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.registerObject(
            objectPath(), m_object.get(), QDBusConnection::ExportScriptableSlots))
        return Publication::NoBus;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = bus.interface()->registerService(serviceName(),
            QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
    // With queueing refused, a held name comes back as a valid reply other than ServiceRegistered,
    // which means Taken; an invalid reply means the bus itself failed.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(objectPath());
        return reply.isValid() ? Publication::Taken : Publication::NoBus;
    }
    m_published = true;
    return Publication::Published;
}

SingleInstance::Outcome SingleInstance::claim(bool trayStart, const std::string& startupId)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The running one may end between the two steps: then the name is free again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (publish()) {
        case Publication::Published:
            return Outcome::First;
        case Publication::NoBus:
            return Outcome::Alone;
        case Publication::Taken:
            break;
        }
        // A program other than this one is no Tolm, whatever name it took; one that cannot be
        // told is asked.
        const QDBusReply<uint> owner = bus.interface()->servicePid(serviceName());
        // 0 stands for an owner that could not be told, perhaps because it has just gone; the
        // program is then empty and the comparison below is skipped.
        const uint pid = owner.isValid() ? owner.value() : 0;
        const std::filesystem::path program = pid ? programOf(std::to_string(pid)) : "";
        const std::filesystem::path self = programOf("self");
        // Only the file names count, so copies of one program in /usr/bin and /opt pass as the
        // same. An empty path on either side proves nothing, and the call below decides.
        if (!program.empty() && !self.empty() && program.filename() != self.filename()) {
            sayNotTolm(pid, program);
            return Outcome::Alone;
        }
        // A tray start asks nothing of a running Tolm, but looks whether it answers as one.
        QDBusMessage ask = trayStart
            ? QDBusMessage::createMethodCall(serviceName(), objectPath(),
                QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"))
            : QDBusMessage::createMethodCall(
                serviceName(), objectPath(), serviceName(), QStringLiteral("Present"));
        // Introspect takes no argument, so the startup id goes with Present only.
        if (!trayStart)
            ask << QString::fromStdString(startupId);
        const QDBusMessage reply = bus.call(ask, QDBus::Block, AnswerMs);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            // The interface bears the same name as the service. A reply without arguments gives an
            // empty string here, and so counts as another program.
            const QString interface = QStringLiteral("<interface name=\"%1\">").arg(serviceName());
            if (trayStart && !reply.arguments().value(0).toString().contains(interface)) {
                sayNotTolm(pid, program);
                return Outcome::Alone;
            }
            return Outcome::HandedOver;
        }
        // The holder went away after publish() found the name taken; the next round tries to take
        // it.
        if (isError(reply, QDBusError::ServiceUnknown))
            continue;
        // The holder answered but lacks the object, interface or method asked for, so it is
        // another program and not a silent one.
        if (isError(reply, QDBusError::UnknownMethod) || isError(reply, QDBusError::UnknownObject)
            || isError(reply, QDBusError::UnknownInterface)) {
            sayNotTolm(pid, program);
            return Outcome::Alone;
        }
        if (isError(reply, QDBusError::NoReply) || isError(reply, QDBusError::Timeout)) {
            std::fprintf(stderr,
                "tolmwin: the Tolm that runs as process %u did not answer within %d s (is it "
                "stopped?); this start ends\n",
                pid, AnswerMs / 1000);
            return Outcome::Failed;
        }
        std::fprintf(stderr, "tolmwin: the running Tolm did not answer: %s\n",
            qPrintable(reply.errorMessage()));
        return Outcome::Failed;
    }
    // Reached when the name was taken and then without an owner in all three rounds.
    return Outcome::Alone;
}

} // namespace tolm
