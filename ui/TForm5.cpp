#include "TForm5.h"

namespace tolm {

TForm5::TForm5(QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Tolm for Windows 95 FileFind"));
    setFixedSize(577, 371);
}

} // namespace tolm
