#pragma once

#include <QString>

class QWindow;

namespace tolm {

// xdg-activation on the Wayland connection of the application: activates a window with a
// token that a request from outside carried (a launcher's, which lets the compositor give the
// focus and restore a minimised window), or, without one, with a token of the window's own,
// which proves no user's action: the compositor then marks the window as asking for attention.
// Main thread only; Wayland only.
class WaylandActivation {
public:
    // False when the compositor offers no xdg-activation or the window has no surface yet.
    static bool activate(QWindow* window, const QString& token);
};

} // namespace tolm
