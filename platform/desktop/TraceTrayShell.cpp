/*
 * Stands in front of another tray shell and logs what is done to the icon, without changing any
 * call or result.
 */
#include "TraceTrayShell.h"

#include <cstdlib>
#include <string_view>

namespace tolm {

TraceTrayShell::TraceTrayShell(TrayShell& shell, std::FILE* out)
    : m_shell(shell)
    , m_out(out)
{ }

bool TraceTrayShell::notifyIcon(TrayOperation operation, const TrayIconRecord& record)
{
    // The real call comes first, so that the line can tell its outcome: a second add prints tray
    // add "TIP" refused.
    bool done = m_shell.notifyIcon(operation, record);
    const char* refused = done ? "" : " refused";
    switch (operation) {
    case TrayOperation::Add:
        std::fprintf(m_out, "tray add \"%s\"%s\n", record.toolTip.c_str(), refused);
        break;
    case TrayOperation::Modify:
        std::fprintf(m_out, "tray modify \"%s\"%s\n", record.toolTip.c_str(), refused);
        break;
    case TrayOperation::Delete:
        std::fprintf(m_out, "tray delete%s\n", refused);
        break;
    }
    // A stream to a file or pipe is buffered; without the flush a reader would see the line late.
    std::fflush(m_out);
    return done;
}

QPoint TraceTrayShell::cursorPos()
{
    return m_shell.cursorPos();
}

void TraceTrayShell::setForegroundApplication()
{
    m_shell.setForegroundApplication();
}

void TraceTrayShell::popupMenu(QMenu& menu, QPoint pos)
{
    m_shell.popupMenu(menu, pos);
}

bool TraceTrayShell::available()
{
    return m_shell.available();
}

void TraceTrayShell::setAvailabilityChanged(std::function<void()> changed)
{
    // Stored in the wrapped shell, because that is the one that notices changes.
    m_shell.setAvailabilityChanged(std::move(changed));
}

bool TraceTrayShell::requested()
{
    const char* value = std::getenv("TOLMWIN_TRAY_TRACE");
    // Unset, empty and "0" mean no; other values, even "no", mean yes.
    return value && *value && std::string_view(value) != "0";
}

} // namespace tolm
