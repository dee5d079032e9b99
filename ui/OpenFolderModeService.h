#pragma once

#include <QObject>
#include <QString>

namespace tolm {

class TForm1;

// The running window on the session bus (org.tolm.Tolm), so that a desktop search's "more
// results" brings it up in the Open Folder mode with the search's text instead of starting a
// second window.
class OpenFolderModeService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.tolm.Tolm")

public:
    // form must outlive the service.
    explicit OpenFolderModeService(TForm1& form);
    ~OpenFolderModeService() override;

    // Takes the name on the session bus; false (and nothing else) when there is no bus or
    // another window has it.
    bool publish();

public Q_SLOTS:
    // Shows the main window (from the tray too), selects the Open Folder mode unless a find
    // keeps the window disabled, and puts text into ComboBox1.
    Q_SCRIPTABLE void OpenFolderMode(const QString& text);

private:
    TForm1& m_form;
    bool m_published = false;
};

} // namespace tolm
