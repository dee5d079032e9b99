#pragma once

#include <QObject>

class QComboBox;
class QPushButton;
class QWidget;

namespace tolm {

class FolderMatchList;

// The main window's key preview, an application-wide event filter: keys pressed anywhere in
// the enabled window go first to the match list of its text field, then Enter presses the
// focused push button (else Start) and Esc presses Exit. Install it with
// qApp->installEventFilter and remove it before the window's controls go.
class KeyPreview : public QObject {
    Q_OBJECT

public:
    struct Controls {
        QWidget* window;
        QComboBox* text;
        FolderMatchList* matches;
        QPushButton* start;
        QPushButton* exit;
    };

    explicit KeyPreview(const Controls& controls, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const Controls m_controls;
};

} // namespace tolm
