#pragma once

#include "TrayShell.h"

#include <mutex>
#include <string>
#include <vector>

namespace tolm {

// Test fake of the notification area: records every shell call with its record, answers like the
// shell (an icon added twice or changed while absent is refused), and plays the shell's mouse
// notifications for the icon last added.
class TrayShellRecorder : public TrayShell {
public:
    struct Call {
        TrayOperation operation;
        TrayIconRecord record;
        bool onMainThread; // where the call came from
    };

    bool notifyIcon(TrayOperation operation, const TrayIconRecord& record) override;
    QPoint cursorPos() override;
    void setForegroundApplication() override;
    void popupMenu(QMenu& menu, QPoint pos) override;
    bool available() override;
    // The desktop gains or loses its notification area (it has one unless told otherwise), as
    // the shell then tells.
    void setAvailable(bool value);

    // What happened, in order: "add TIP", "modify TIP", "delete", "foreground", "popup X,Y".
    std::vector<std::string> log() const;
    std::vector<Call> calls() const;
    bool iconShown() const;
    void clear();

    void setCursorPos(QPoint pos);
    // The shell reports a mouse action for the icon.
    void sendMouse(TrayMouse action);

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::vector<std::string> m_log;
    TrayIconRecord m_shown;
    bool m_iconShown = false;
    QPoint m_cursor;
    bool m_available = true;
};

} // namespace tolm
