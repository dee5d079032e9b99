#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace tolm {

class TForm1;

// The running window on the session bus (org.tolm.Tolm): a second start of the window brings
// it forward instead of making another, and a desktop search's "more results" brings it up in
// the Open Folder mode with the search's text.
class OpenFolderModeService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tolm.Tolm")

public:
    static constexpr const char* ServiceName = "org.tolm.Tolm";
    static constexpr const char* ObjectPath = "/org/tolm/Tolm";

    enum class Publication { Published, Taken, NoBus };

    // The service may be published before the window exists: what it is asked meanwhile waits
    // for the window. form, when given, must outlive the service.
    explicit OpenFolderModeService(TForm1* form = nullptr);
    ~OpenFolderModeService() override;

    void setForm(TForm1& form);

    // Takes the name on the session bus, the object being there first so that no call finds
    // the name without it. Taken (and nothing else) when another window has it.
    Publication publish();

public Q_SLOTS:
    // Shows the main window (from the tray too) and brings it forward; startupId is the
    // caller's activation token or startup id with its time, or empty.
    Q_SCRIPTABLE void Present(const QString& startupId);
    // Present, and then the Open Folder mode, unless a find keeps the window disabled, with
    // text in ComboBox1.
    Q_SCRIPTABLE void OpenFolderMode(const QString& text, const QString& startupId);

private:
    void bringUp(const std::optional<QString>& text, const QString& startupId);

    TForm1* m_form;
    bool m_published = false;
    // The last request that came before the window.
    std::optional<std::optional<QString>> m_waitingText;
    QString m_waitingStartupId;
};

} // namespace tolm
