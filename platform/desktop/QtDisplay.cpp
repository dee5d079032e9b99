/*
 * Decides whether a Qt window system can start by actually connecting to the display servers, and
 * words the reason when none answers. The environment yields an ordered list of platform names;
 * each is probed in turn, and the first that works, or that needs no server, ends the search.
 * Failed probes add their part to one message. Probe connections are closed again at once, so
 * nothing stays open.
 */
#include "QtDisplay.h"

#include "UniqueFd.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace tolm {

namespace {

// An unset variable and one set to nothing both come back as an empty view. The view points into
// the environment itself, so it holds only while that variable is left unchanged.
std::string_view variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

bool xReachable()
{
    // Asked for the screen, xcb also refuses one that the server does not have, as Qt does.
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    const bool reached = xcb_connection_has_error(connection) == 0;
    // xcb_connect returns an object even on failure, never null, and it must be released in either
    // case.
    xcb_disconnect(connection);
    return reached;
}

// The compositor's socket: WAYLAND_DISPLAY as a path, or a name in XDG_RUNTIME_DIR.
bool waylandReachable(std::string_view display)
{
    std::string path(display.empty() ? "wayland-0" : display);
    if (path.front() != '/') {
        const std::string_view runtime = variable("XDG_RUNTIME_DIR");
        if (runtime.empty())
            return false;
        path = std::string(runtime) + "/" + path;
    }
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // A path that exactly fills sun_path is refused too, since the copy below includes the
    // terminating NUL.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const tolm::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    return fd.isOpen()
        && ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

// The platforms that Qt will try, in its order: QT_QPA_PLATFORM's list, else X (Wayland first
// in a Wayland session).
std::vector<std::string> platformsToTry(std::string_view chosen)
{
    std::vector<std::string> platforms;
    // For "wayland;xcb" (11 characters) the pieces are 0 to 7 and 8 to 11; start then becomes 12
    // and the loop ends.
    for (std::size_t start = 0; start <= chosen.size() && !chosen.empty();) {
        const std::size_t end = std::min(chosen.find(';', start), chosen.size());
        platforms.emplace_back(chosen.substr(start, end - start));
        start = end + 1;
    }
    if (platforms.empty()) {
        if (variable("XDG_SESSION_TYPE") == "wayland")
            platforms.emplace_back("wayland");
        platforms.emplace_back("xcb");
    }
    return platforms;
}

} // namespace

std::optional<std::string> missingDisplayReason()
{
    const std::string_view display = variable("DISPLAY");
    const std::string_view wayland = variable("WAYLAND_DISPLAY");
    const std::string_view platform = variable("QT_QPA_PLATFORM");
    if (display.empty() && wayland.empty() && platform.empty())
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    std::string why;
    for (const std::string& name : platformsToTry(platform)) {
        // Prefix match, so variants such as "wayland-egl" count as their family.
        const bool x = name.rfind("xcb", 0) == 0;
        if (!x && name.rfind("wayland", 0) != 0)
            return std::nullopt; // offscreen and the like need no server
        if (x ? !display.empty() && xReachable() : waylandReachable(wayland))
            return std::nullopt;
        const std::string part = x
            ? (display.empty() ? "DISPLAY is not set"
                               : "the display \"" + std::string(display) + "\" cannot be reached")
            : "the Wayland display \"" + std::string(wayland.empty() ? "wayland-0" : wayland)
                + "\" cannot be reached";
        // "wayland;wayland-egl" fails twice with the same words, which are reported once.
        if (why.find(part) == std::string::npos)
            why += (why.empty() ? "" : ", and ") + part;
    }
    return why;
}

} // namespace tolm
