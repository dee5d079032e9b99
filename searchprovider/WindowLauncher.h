#pragma once

#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

namespace tolm {

// Brings up Tolm's main window in the Open Folder mode with a text, for a desktop search's
// "more results": a running window is asked over the session bus, else one is started and
// asked once it has come onto the bus. Never waits for the window.
class WindowLauncher : public QObject {
    Q_OBJECT

public:
    static constexpr const char* ServiceName = "org.tolm.Tolm";
    static constexpr const char* ObjectPath = "/org/tolm/Tolm";
    static constexpr const char* Interface = "org.tolm.Tolm";

    // program: the tolmwin binary that starts the window.
    explicit WindowLauncher(QString program, QObject* parent = nullptr);

    // startupId: the caller's proof of a user's action, handed to the window (see
    // WindowActivation), or empty.
    void present(const QString& text, const QString& startupId);

private:
    struct Request {
        QString text;
        QString startupId;
    };
    void send(const Request& request);
    void giveUp();

    QString m_program;
    QDBusServiceWatcher m_watcher;
    QTimer m_patience;
    std::optional<Request> m_pending; // for a window that is starting
};

} // namespace tolm
