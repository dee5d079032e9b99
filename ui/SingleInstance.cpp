/*
 * Decides whether a start goes on, hands over or fails. It tries to publish the service and, when
 * the name is taken, calls Present on the owner and judges by the reply.
 */
#include "SingleInstance.h"

#include "OpenFolderModeService.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>

#include <cstdio>

namespace tolm {

SingleInstance::Outcome SingleInstance::claim(
    OpenFolderModeService& service, bool trayStart, const QString& startupId)
{
    // The running one may end between the two steps: then the name is free again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (service.publish()) {
        case OpenFolderModeService::Publication::Published:
            return Outcome::First;
        case OpenFolderModeService::Publication::NoBus:
            return Outcome::Alone;
        case OpenFolderModeService::Publication::Taken:
            break;
        }
        if (trayStart)
            return Outcome::HandedOver;
        QDBusMessage present = QDBusMessage::createMethodCall(
            QString::fromLatin1(OpenFolderModeService::ServiceName),
            QString::fromLatin1(OpenFolderModeService::ObjectPath),
            QString::fromLatin1(OpenFolderModeService::ServiceName), QStringLiteral("Present"));
        present << startupId;
        // Blocks for at most 10000 ms; a timeout comes back as an error reply and ends in Failed.
        const QDBusMessage reply = QDBusConnection::sessionBus().call(present, QDBus::Block, 10000);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return Outcome::HandedOver;
        // ServiceUnknown means the owner has gone since publish(), so the loop tries for the name
        // again.
        if (reply.errorName() != QDBusError::errorString(QDBusError::ServiceUnknown)) {
            std::fprintf(stderr, "tolmwin: the running Tolm did not answer: %s\n",
                qPrintable(reply.errorMessage()));
            return Outcome::Failed;
        }
    }
    // Reached when the name was taken three times and each time had no owner left to call.
    return Outcome::Alone;
}

} // namespace tolm
