/*
 * Checks how Autoscan turns the text typed for a delay and for excluded drives into an interval in
 * milliseconds and a string of letters. Delays are in minutes, with ten as the least. Text that is
 * no whole number, or is too large, raises an IoError, while an empty delay is judged by the
 * function that receives it.
 */
#include "Autoscan.h"
#include "IoError.h"

#include <gtest/gtest.h>

using namespace tolm;

TEST(Autoscan, DelayToInterval)
{
    // Blanks around the number, a plus sign and leading zeros are accepted: "0045" is 45 minutes,
    // 45 * 60000 = 2700000. Zero and negative numbers are not errors but are raised to the
    // minimum.
    struct Case {
        const char* delay;
        int intervalMs;
    } cases[] = {
        { "5", 600000 }, // below the least delay: ten minutes
        { "10", 600000 }, { "0", 600000 }, { "-20", 600000 }, { "60", 3600000 },
        { " 30 ", 1800000 }, { "+15", 900000 }, { "0045", 2700000 },
        { "35791", 2147460000 }, // the most that fits a signed 32-bit interval
    };
    for (const Case& c : cases)
        EXPECT_EQ(Autoscan::intervalMs(c.delay), c.intervalMs) << c.delay;
}

TEST(Autoscan, RefusedDelaysNameTheValue)
{
    // 35792 is the first delay refused for its size: 35792 * 60000 = 2147520000, above the limit
    // of 2147483647. The last value would overflow already while being read as a number.
    for (const char* delay :
        { "abc", "12x", "1.5", "", " ", "-", "35792", "40000", "99999999999999999999999" }) {
        try {
            Autoscan::intervalMs(delay);
            ADD_FAILURE() << "accepted " << delay;
        } catch (const IoError& e) {
            // The message must quote the text as it was typed; for the empty delay this looks for
            // two quotes side by side.
            EXPECT_NE(std::string(e.what()).find(std::string("'") + delay + "'"), std::string::npos)
                << e.what();
        }
    }
}

TEST(Autoscan, EmptyDelayDependsOnTheWayIntoTheTray)
{
    // Going to the tray with no delay gives no interval at all, whereas a start in the tray falls
    // back to 45 minutes.
    EXPECT_EQ(Autoscan::intervalForGoingToTray(""), std::nullopt);
    EXPECT_EQ(Autoscan::intervalForGoingToTray("5"), 600000);
    EXPECT_THROW(Autoscan::intervalForGoingToTray("40000"), IoError);

    EXPECT_EQ(Autoscan::intervalForTrayStart(""), 45 * 60000);
    EXPECT_EQ(Autoscan::intervalForTrayStart("3"), 10 * 60000);
    EXPECT_EQ(Autoscan::intervalForTrayStart("60"), 60 * 60000);
    EXPECT_THROW(Autoscan::intervalForTrayStart("ten"), IoError);
}

TEST(Autoscan, ExclusionsAreUpperCasedAsTyped)
{
    EXPECT_EQ(Autoscan::excludedLetters("fg"), "FG");
    // Only the case changes: the comma stays where it was typed.
    EXPECT_EQ(Autoscan::excludedLetters("d,E"), "D,E");
    EXPECT_EQ(Autoscan::excludedLetters(""), "");
}

TEST(Autoscan, SetupFieldsFallBackToLastScanAndDefaultDelay)
{
    // The stored exclusions and delay count only under an autoscan section, whose name is matched
    // without regard to case. Otherwise, or where a field is empty, the last scan's letters and a
    // delay of 45 are shown.
    struct Case {
        const char *lastScan, *section, *exclusions, *delay;
        const char *shownExclusions, *shownDelay;
    } cases[] = {
        { "", "[autoscan]", "", "", "", "45" }, // a new settings file
        { "FG", "[autoscan]", "", "", "FG", "45" },
        { "FG", "[AUTOSCAN]", "de", "30", "de", "30" },
        { "FG", "[Autoscan]", "", "5", "FG", "5" },
        { "FG", "[lastsearch]", "de", "30", "FG", "45" }, // not an autoscan section
        { "", "", "de", "30", "", "45" },
    };
    for (const Case& c : cases) {
        // Values are shown as stored: "de" is not upper-cased and "5" is not raised to the minimum
        // of ten.
        Autoscan::SetupFields fields
            = Autoscan::setupFields(c.lastScan, c.section, c.exclusions, c.delay);
        EXPECT_EQ(fields.exclusions, c.shownExclusions) << c.section << " " << c.exclusions;
        EXPECT_EQ(fields.delay, c.shownDelay) << c.section << " " << c.delay;
    }
}
