#pragma once

#include <QDialog>

namespace tolm {

// The scan setup dialog, shown without being modal.
class TScanSetup : public QDialog {
    Q_OBJECT

public:
    explicit TScanSetup(QWidget* parent = nullptr);
};

} // namespace tolm
