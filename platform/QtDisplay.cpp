/*
 * Gives the reason why no window can be shown, or nullopt when nothing speaks against starting.
 * The environment is judged first; an X server is contacted only when X is the sole choice and
 * DISPLAY names one.
 */
#include "QtDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace tolm {

namespace {

std::string_view variable(const char* name)
{
    // An unset variable and an empty one come out the same.
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

} // namespace

std::optional<std::string> missingDisplayReason()
{
    const std::string_view display = variable("DISPLAY");
    const std::string_view wayland = variable("WAYLAND_DISPLAY");
    const std::string_view platform = variable("QT_QPA_PLATFORM");
    if (display.empty() && wayland.empty() && platform.empty())
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    // Only a plain X start is checked: another platform, or Wayland beside X, is Qt's to pick.
    const bool x11Only = platform.empty() ? wayland.empty() : platform.substr(0, 3) == "xcb";
    if (!x11Only || display.empty())
        return std::nullopt;
    // xcb_connect returns a connection object even on failure, so the error is asked for
    // separately and the object is released either way.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (reached)
        return std::nullopt;
    return "the display \"" + std::string(display) + "\" cannot be reached";
}

} // namespace tolm
