/*
 * Turns stored settings lines into a timer interval in milliseconds, the texts of the scan setup
 * dialog and the letters to leave out. Both tray functions end in intervalMs() and differ only on
 * an empty delay: one gives no interval, the other takes the default. Nothing is kept between
 * calls.
 */
#include "Autoscan.h"

#include "IoError.h"
#include "SettingsFile.h"
#include "TextCompare.h"

namespace tolm {

namespace {
std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}
} // namespace

int Autoscan::intervalMs(std::string_view delay)
{
    std::string_view text = trimBlanks(delay);
    bool negative = false;
    // At most one sign is taken, so "+-5" fails at its second sign and "- 5" at the blank.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        throw IoError("'" + std::string(delay) + "' is not a valid integer value");
    // Saturates instead of overflowing: any value past MostMinutes is refused alike.
    long long minutes = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            throw IoError("'" + std::string(delay) + "' is not a valid integer value");
        // Growth stops above MostMinutes, so minutes never passes 357919, while the remaining
        // characters are still checked for digits.
        if (minutes <= MostMinutes)
            minutes = minutes * 10 + (c - '0');
    }
    // Tested before the upper limit, so "-99999" gives 10 minutes, 600000 ms, and does not throw.
    if (negative || minutes < LeastMinutes)
        return LeastMinutes * MillisecondsPerMinute;
    if (minutes > MostMinutes)
        throw IoError("'" + std::string(delay) + "' is out of range: the delay between scans is "
            + "at most " + std::to_string(MostMinutes) + " minutes");
    // The largest product, 35791 * 60000 = 2147460000, still fits a 32-bit int.
    return static_cast<int>(minutes) * MillisecondsPerMinute;
}

std::optional<int> Autoscan::intervalForGoingToTray(std::string_view delayLine)
{
    // Only a truly empty line means no choice; one of blanks goes on to intervalMs() and throws.
    if (delayLine.empty())
        return std::nullopt;
    return intervalMs(delayLine);
}

int Autoscan::intervalForTrayStart(std::string_view delayLine)
{
    return intervalMs(delayLine.empty() ? TrayStartDefault : delayLine);
}

Autoscan::SetupFields Autoscan::setupFields(std::string_view lastScanLine,
    std::string_view sectionLine, std::string_view exclusionsLine, std::string_view delayLine)
{
    SetupFields fields;
    fields.delay = TrayStartDefault;
    if (equalsFold(sectionLine, SettingsFile::AutoscanSection)) {
        fields.exclusions = exclusionsLine;
        if (!delayLine.empty())
            fields.delay = delayLine;
    }
    // Also reached under an autoscan section whose exclusions line is empty.
    if (fields.exclusions.empty())
        fields.exclusions = lastScanLine;
    return fields;
}

std::string Autoscan::excludedLetters(std::string_view exclusionsLine)
{
    return toUpperAZ(exclusionsLine);
}

} // namespace tolm
