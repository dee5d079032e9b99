#pragma once

namespace tolm {

// Whether the windows can be shown: a display is named (DISPLAY or WAYLAND_DISPLAY), or a Qt
// platform is chosen explicitly (QT_QPA_PLATFORM, e.g. offscreen).
bool hasGraphicalDisplay();

} // namespace tolm
