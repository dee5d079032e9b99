#include "OpenFolderModeService.h"

#include "FormSupport.h"
#include "TForm1.h"
#include "TrayMode.h"

#include <QDBusConnection>

namespace tolm {

namespace {
const QString ServiceName = QStringLiteral("org.tolm.Tolm");
const QString ObjectPath = QStringLiteral("/org/tolm/Tolm");
} // namespace

OpenFolderModeService::OpenFolderModeService(TForm1& form)
    : m_form(form)
{ }

OpenFolderModeService::~OpenFolderModeService()
{
    if (!m_published)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(ServiceName);
    bus.unregisterObject(ObjectPath);
}

bool OpenFolderModeService::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()
        || !bus.registerObject(ObjectPath, this, QDBusConnection::ExportScriptableSlots))
        return false;
    if (!bus.registerService(ServiceName)) {
        bus.unregisterObject(ObjectPath);
        return false;
    }
    m_published = true;
    return true;
}

void OpenFolderModeService::OpenFolderMode(const QString& text)
{
    m_form.guarded([this, &text] {
        if (!m_form.isVisible())
            m_form.Tray->Open1Click(); // as the tray menu's Open
        if (!m_form.isEnabled()) {
            presentWindow(&m_form); // a find runs: its results window comes first
            return;
        }
        m_form.selectOpenFolder();
        m_form.setFolderText(text);
        presentWindow(&m_form);
    });
}

} // namespace tolm
