#pragma once

#include <QObject>
#include <QString>

namespace tolm {

class WindowRequests;

// The running window's object on the session bus (org.tolm.Tolm at /org/tolm/Tolm): its calls
// go to the window's requests. Main thread only.
class WindowRequestsObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tolm.Tolm")

public:
    static constexpr const char* ServiceName = "org.tolm.Tolm";
    static constexpr const char* ObjectPath = "/org/tolm/Tolm";

    // requests must outlive the object.
    explicit WindowRequestsObject(WindowRequests& requests);

public Q_SLOTS:
    Q_SCRIPTABLE void Present(const QString& startupId);
    Q_SCRIPTABLE void OpenFolderMode(const QString& text, const QString& startupId);

private:
    WindowRequests& m_requests;
};

} // namespace tolm
