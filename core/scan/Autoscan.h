#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolm {

// The rules that turn the autoscan settings (settings lines 14 and 15) into the timer's interval
// and the scan request.
class Autoscan {
public:
    static constexpr int LeastMinutes = 10;
    // 35791 minutes is the most whose milliseconds fit a signed 32-bit timer interval.
    static constexpr int MostMinutes = 35791;
    static constexpr int MillisecondsPerMinute = 60000;
    // The delay that the start in the tray assumes while none has been chosen.
    static constexpr std::string_view TrayStartDefault = "45";

    // Interval in milliseconds for a delay in whole minutes, blanks around it allowed; a delay
    // below 10 minutes counts as 10. Throws IoError naming the value when it is empty, not a
    // whole number, or above MostMinutes.
    static int intervalMs(std::string_view delay);

    // Going to the tray: nothing while no delay has been chosen (the line is empty), else
    // intervalMs(). Throws as intervalMs().
    static std::optional<int> intervalForGoingToTray(std::string_view delayLine);

    // The start in the tray: an empty delay counts as TrayStartDefault. Throws as intervalMs().
    static int intervalForTrayStart(std::string_view delayLine);

    // What the scan setup dialog shows: the exclusions (or, while there are none, the last-scan
    // letters) and the delay (TrayStartDefault while none is stored). Lines 14 and 15 count only
    // under an autoscan section line 13.
    struct SetupFields {
        std::string exclusions;
        std::string delay;
    };
    static SetupFields setupFields(std::string_view lastScanLine, std::string_view sectionLine,
        std::string_view exclusionsLine, std::string_view delayLine);

    // The excluded letters of an autoscan: the exclusions line upper-cased (A to Z only).
    static std::string excludedLetters(std::string_view exclusionsLine);
};

} // namespace tolm
