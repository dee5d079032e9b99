#include "TScanSetup.h"

namespace tolm {

TScanSetup::TScanSetup(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("ScanSetup"));
    setWindowTitle(QStringLiteral("Tolm - ScanSetup"));
    setFixedSize(196, 164);
    setModal(false);
}

} // namespace tolm
