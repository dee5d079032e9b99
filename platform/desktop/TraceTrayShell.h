#pragma once

#include "TrayShell.h"

#include <cstdio>

namespace tolm {

// Passes every call on to another shell and writes each icon operation as one line to a stream
// (tray add "TIP", tray modify "TIP", tray delete), so that a test can follow the icon from
// outside. The start-up puts it in front of the real shell when TOLMWIN_TRAY_TRACE is set.
class TraceTrayShell : public TrayShell {
public:
    // Does not take ownership of shell or out; both must outlive this.
    TraceTrayShell(TrayShell& shell, std::FILE* out);

    bool notifyIcon(TrayOperation operation, const TrayIconRecord& record) override;
    QPoint cursorPos() override;
    void setForegroundApplication() override;
    void popupMenu(QMenu& menu, QPoint pos) override;
    bool available() override;
    void setAvailabilityChanged(std::function<void()> changed) override;

    // Whether the environment asks for the trace.
    static bool requested();

private:
    TrayShell& m_shell;
    std::FILE* m_out;
};

} // namespace tolm
