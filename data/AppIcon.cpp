#include "AppIcon.h"

#include <QString>

// Q_INIT_RESOURCE declares its function in the enclosing namespace, so it must run outside tolm.
static void initResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(tolmwin);
        return true;
    }();
    (void)done;
}

namespace tolm {

QIcon appIcon()
{
    initResources();
    QIcon icon;
    for (int size : { 16, 22, 32, 48, 256 })
        icon.addFile(QStringLiteral(":/icons/tolmwin-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace tolm
