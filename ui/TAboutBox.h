#pragma once

#include <QDialog>

class QFrame;
class QIcon;
class QLabel;
class QPushButton;

namespace tolm {

// The about box: product name and version on a framed panel, and "OK". Created once and only
// shown and hidden; open it with presentWindow().
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // "OK", also Enter, Esc and the close box: hides the box.
    void OKButtonClick();

    // The "OK" glyph: a green tick, and a grey one for the disabled button.
    static QIcon okGlyph();

    QFrame* Panel1;
    QLabel* ProductName;
    QLabel* Version;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
};

} // namespace tolm
