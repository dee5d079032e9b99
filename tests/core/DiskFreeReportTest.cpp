/*
 * Checks the text and the totals of a report on drive space, built from a fake set of drives. The
 * four columns run in parallel: index 0 is the header and the same later index in each column
 * belongs to the same drive. Sizes go in as bytes and come out as whole Kb, and the totals add up
 * fixed drives alone.
 */
#include "DiskFreeReport.h"
#include "FakeDriveInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tolm;
using ::testing::ElementsAre;

namespace {

// Free bytes come first and the total second; swapped arguments would still compile, as both have
// the same type.
DriveSpace bytes(std::uint64_t freeBytes, std::uint64_t totalBytes)
{
    return { freeBytes, totalBytes };
}

} // namespace

TEST(DiskFreeReport, OneFixedDriveGivesOneLinePerColumnAndItsOwnTotals)
{
    FakeDriveInfo drives;
    drives.set('C', DriveType::Fixed, bytes(2048, 10240));
    DiskFreeReport report(drives);

    EXPECT_THAT(report.driveColumn(), ElementsAre("Drive :", "Drive  C: "));
    EXPECT_THAT(report.typeColumn(), ElementsAre("Type  :", "Fixed"));
    EXPECT_THAT(report.capacityColumn(), ElementsAre("Total :", "10 Kb"));
    EXPECT_THAT(report.freeColumn(), ElementsAre("Free  :", "2 Kb"));
    // The header counts as a line, so one drive makes two. The sizes are 10240 / 1024 = 10 and
    // 2048 / 1024 = 2.
    EXPECT_EQ(report.lineCount(), 2);
    EXPECT_THAT(report.totalLines(),
        ElementsAre("Total capacity of all fixed local drives:                10 Kb.",
            "Total amount free on all fixed local drives:         2 Kb."));
}

TEST(DiskFreeReport, NoDriveAtAllStillHasHeadersAndZeroTotals)
{
    FakeDriveInfo drives;
    DiskFreeReport report(drives);

    // With no drive the header is the one line left, so a caller cannot take a count of 1 for a
    // drive.
    EXPECT_EQ(report.lineCount(), 1);
    EXPECT_THAT(report.totalLines(),
        ElementsAre("Total capacity of all fixed local drives:                0 Kb.",
            "Total amount free on all fixed local drives:         0 Kb."));
}

TEST(DiskFreeReport, EachDriveTakesItsOwnTypeAndOnlyFixedDrivesCount)
{
    FakeDriveInfo drives;
    drives.set('A', DriveType::Removable, bytes(1 << 20, 2 << 20)); // never examined
    drives.set('B', DriveType::Fixed, bytes(1 << 20, 2 << 20)); // never examined
    drives.set('Z', DriveType::Fixed, bytes(4096, 8192)); // inserted first, listed last
    drives.set('C', DriveType::Fixed, bytes(1024, 3072));
    drives.set('D', DriveType::CdRom, std::nullopt); // no disc: left out
    // No free bytes is still an answer, so this drive is listed with 0 Kb, unlike D, which gives
    // no sizes.
    drives.set('E', DriveType::CdRom, bytes(0, 700 * 1024));
    drives.set('F', DriveType::Remote, bytes(5 * 1024, 9 * 1024)); // follows a CD-ROM
    drives.set('G', DriveType::Removable, bytes(1024, 1440 * 1024));
    DiskFreeReport report(drives);

    EXPECT_THAT(report.driveColumn(),
        ElementsAre(
            "Drive :", "Drive  C: ", "Drive  E: ", "Drive  F: ", "Drive  G: ", "Drive  Z: "));
    EXPECT_THAT(report.typeColumn(),
        ElementsAre("Type  :", "Fixed", "CDROM", "Network", "Removable", "Fixed"));
    EXPECT_THAT(report.capacityColumn(),
        ElementsAre("Total :", "3 Kb", "700 Kb", "9 Kb", "1440 Kb", "8 Kb"));
    EXPECT_THAT(
        report.freeColumn(), ElementsAre("Free  :", "1 Kb", "0 Kb", "5 Kb", "1 Kb", "4 Kb"));
    // C and Z are the fixed drives listed: 3 + 8 Kb in total and 1 + 4 Kb free. The sizes of E, F
    // and G appear in their columns but not here.
    EXPECT_EQ(report.capacityTotalKb(), 3u + 8u);
    EXPECT_EQ(report.freeTotalKb(), 1u + 4u);
}

TEST(DiskFreeReport, KilobytesDropTheRemainderPerDriveBeforeSumming)
{
    FakeDriveInfo drives;
    // 1049088 is 1024 * 1024 + 512, so half a Kb is dropped from the free size, and 1023 bytes
    // from the capacity. D has less than one Kb and adds 0 to both sums.
    drives.set('C', DriveType::Fixed, bytes(1049088, 1048576 + 1023));
    drives.set('D', DriveType::Fixed, bytes(1023, 1023));
    DiskFreeReport report(drives);

    EXPECT_EQ(report.freeColumn()[1], "1024 Kb");
    EXPECT_EQ(report.capacityColumn()[1], "1024 Kb");
    EXPECT_EQ(report.freeColumn()[2], "0 Kb");
    // Summing bytes first would give 1025 for both.
    EXPECT_EQ(report.freeTotalKb(), 1024u);
    EXPECT_EQ(report.capacityTotalKb(), 1024u);
}

TEST(DiskFreeReport, LargeDrivesAndTheirSumDoNotOverflow)
{
    // 2^44 bytes are 2^34 Kb, or 17179869184, which no longer fits in 32 bits; three such drives
    // give 51539607552.
    const std::uint64_t sixteenTiB = std::uint64_t(1) << 44;
    FakeDriveInfo drives;
    for (char letter : { 'C', 'D', 'E' })
        drives.set(letter, DriveType::Fixed, bytes(sixteenTiB - 1, sixteenTiB));
    DiskFreeReport report(drives);

    EXPECT_EQ(report.capacityColumn()[1], "17179869184 Kb");
    EXPECT_EQ(report.capacityTotalKb(), 3 * (sixteenTiB / 1024));
    // One byte short of 2^44 costs a whole Kb on each drive, so the sum is three less than the
    // capacity.
    EXPECT_EQ(report.freeTotalKb(), 3 * (sixteenTiB / 1024 - 1));
    EXPECT_EQ(report.totalLines()[0],
        "Total capacity of all fixed local drives:                51539607552 Kb.");
}
