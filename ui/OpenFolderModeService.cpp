/*
 * Publishes an object on the session bus and turns its calls into actions on the main window. Both
 * slots end in bringUp, which acts on the form at once or, while there is none, keeps the request
 * for setForm to replay. Only one request is kept, so a later one replaces it.
 */
#include "OpenFolderModeService.h"

#include "FormSupport.h"
#include "TForm1.h"
#include "TrayMode.h"
#include "WindowActivation.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace tolm {

OpenFolderModeService::OpenFolderModeService(TForm1* form)
    : m_form(form)
{ }

OpenFolderModeService::~OpenFolderModeService()
{
    // Set only once both object and name are registered; otherwise there is nothing to withdraw.
    if (!m_published)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(ServiceName));
    bus.unregisterObject(QString::fromLatin1(ObjectPath));
}

void OpenFolderModeService::setForm(TForm1& form)
{
    m_form = &form;
    if (m_waitingText) {
        // The exchange empties the store before the replay, so a request runs once.
        const std::optional<QString> text = *std::exchange(m_waitingText, std::nullopt);
        bringUp(text, m_waitingStartupId);
    }
}

OpenFolderModeService::Publication OpenFolderModeService::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()
        || !bus.registerObject(
            QString::fromLatin1(ObjectPath), this, QDBusConnection::ExportScriptableSlots))
        return Publication::NoBus;
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = bus.interface()->registerService(QString::fromLatin1(ServiceName),
            QDBusConnectionInterface::DontQueueService,
            QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(QString::fromLatin1(ObjectPath));
        return reply.isValid() ? Publication::Taken : Publication::NoBus;
    }
    m_published = true;
    return Publication::Published;
}

void OpenFolderModeService::Present(const QString& startupId)
{
    bringUp(std::nullopt, startupId);
}

void OpenFolderModeService::OpenFolderMode(const QString& text, const QString& startupId)
{
    bringUp(text, startupId);
}

void OpenFolderModeService::bringUp(const std::optional<QString>& text, const QString& startupId)
{
    // Assigning to the outer optional fills it even when text is empty, so a waiting Present is
    // told apart from no request.
    if (!m_form) {
        m_waitingText = text;
        m_waitingStartupId = startupId;
        return;
    }
    TForm1& form = *m_form;
    form.guarded([&] {
        if (!form.isVisible())
            form.Tray->Open1Click(); // as the tray menu's Open
        // While a find runs the window stays disabled under its results window.
        if (text && form.isEnabled()) {
            // The mode's handler puts the newest recent folder into the field, so the text has to
            // follow it.
            form.selectOpenFolder();
            form.setFolderText(*text);
        }
        WindowActivation::bringForward(&form, startupId);
    });
}

} // namespace tolm
