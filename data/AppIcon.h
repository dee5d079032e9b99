#pragma once

#include <QIcon>

namespace tolm {

// The program's icon for windows and the tray, built from the bundled PNG sizes so that it needs
// no SVG plugin at run time. Also makes sure that :/icons/ is registered, however this library
// was linked. Needs a QGuiApplication.
QIcon appIcon();

} // namespace tolm
