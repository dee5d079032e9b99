/*
 * Stores a scan's end and duration as one text line of two decimal numbers, whole seconds since
 * the epoch and milliseconds, which write() produces and read() parses back; endedText() puts the
 * end into local time.
 */
#include "ScanRecord.h"

#include "AtomicFile.h"
#include "IoError.h"
#include "WindowsDirectory.h"

#include <ctime>
#include <sstream>

namespace tolm {

std::optional<ScanRecord> ScanRecord::read(const std::string& windowsDirectory)
{
    std::string text;
    try {
        if (!readWholeFile(joinPath(windowsDirectory, FileName), text, FollowLinks::No, 256))
            return std::nullopt;
    } catch (const IoError&) {
        return std::nullopt;
    }
    std::istringstream in(text);
    long long seconds = 0, milliseconds = 0;
    // A missing, malformed, overflowing or negative number gives no record; text after the second
    // number is ignored.
    if (!(in >> seconds >> milliseconds) || seconds < 0 || milliseconds < 0)
        return std::nullopt;
    return ScanRecord { std::chrono::system_clock::time_point(std::chrono::seconds(seconds)),
        std::chrono::milliseconds(milliseconds) };
}

void ScanRecord::write(const std::string& windowsDirectory) const
{
    // The fraction of a second is dropped, so an end at 12.9 s is read back as 12 s.
    const auto seconds
        = std::chrono::duration_cast<std::chrono::seconds>(ended.time_since_epoch()).count();
    try {
        writeFileAtomically(joinPath(windowsDirectory, FileName),
            std::to_string(seconds) + " " + std::to_string(took.count()) + "\n");
    } catch (const IoError&) { }
}

std::string ScanRecord::endedText(std::chrono::system_clock::time_point now) const
{
    const std::time_t at = std::chrono::system_clock::to_time_t(ended);
    const std::time_t today = std::chrono::system_clock::to_time_t(now);
    std::tm then {}, day {};
    ::localtime_r(&at, &then);
    ::localtime_r(&today, &day);
    char text[32];
    // tm_yday recurs every year, so without the year a scan from the same day last year would show
    // only its time.
    const bool sameDay = then.tm_year == day.tm_year && then.tm_yday == day.tm_yday;
    std::strftime(text, sizeof text, sameDay ? "%H:%M" : "%Y-%m-%d %H:%M", &then);
    return text;
}

} // namespace tolm
