#pragma once

#include <optional>
#include <string>

namespace tolm {

// Why the windows cannot be shown, or nothing when they can: no display is named (DISPLAY,
// WAYLAND_DISPLAY, or a Qt platform chosen explicitly, e.g. offscreen), or none of the X and
// Wayland displays that Qt would try can be reached (Qt would abort there).
std::optional<std::string> missingDisplayReason();

} // namespace tolm
