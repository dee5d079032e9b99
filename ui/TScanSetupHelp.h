#pragma once

#include <QDialog>

class QTextEdit;

namespace tolm {

// The note on the scan setup dialog's two fields, centred lines that cannot be selected or
// edited. Created once and only shown and hidden; open it with presentWindow().
class TScanSetupHelp : public QDialog {
    Q_OBJECT

public:
    explicit TScanSetupHelp(QWidget* parent = nullptr);

    QTextEdit* Memo1;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tolm
