/*
 * Builds the text columns of a disk-space report and the totals over its fixed drives. The
 * constructor does all the querying and fills four parallel columns, so the accessors and
 * totalLines() only read what it gathered. An entry at one index describes the same drive in every
 * column.
 */
#include "DiskFreeReport.h"

namespace tolm {

namespace {

std::string kilobytes(std::uint64_t kb)
{
    return std::to_string(kb) + " Kb";
}

} // namespace

DiskFreeReport::DiskFreeReport(const DriveInfo& drives)
    : m_drives { "Drive :" }
    , m_types { "Type  :" }
    , m_capacities { "Total :" }
    , m_frees { "Free  :" }
{
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        std::optional<DriveSpace> space = drives.space(letter);
        // Skipping before the first push keeps the four columns equally long.
        if (!space)
            continue;
        DriveType type = drives.type(letter);
        // Each drive is rounded down to whole Kb before summing, so the totals equal the sum of
        // the fixed drives' printed figures.
        std::uint64_t totalKb = space->totalBytes / 1024;
        std::uint64_t freeKb = space->freeBytes / 1024;
        m_drives.push_back(std::string("Drive  ") + letter + ": ");
        m_types.push_back(typeWord(type));
        m_capacities.push_back(kilobytes(totalKb));
        m_frees.push_back(kilobytes(freeKb));
        if (type == DriveType::Fixed) {
            m_capacityTotalKb += totalKb;
            m_freeTotalKb += freeKb;
        }
    }
}

const char* DiskFreeReport::typeWord(DriveType type)
{
    switch (type) {
    case DriveType::CdRom:
        return "CDROM";
    case DriveType::Removable:
        return "Removable";
    case DriveType::Remote:
        return "Network";
    case DriveType::Fixed:
        break;
    }
    return "Fixed";
}

std::vector<std::string> DiskFreeReport::totalLines() const
{
    return {
        "Total capacity of all fixed local drives:                "
            + std::to_string(m_capacityTotalKb) + " Kb.",
        "Total amount free on all fixed local drives:         " + std::to_string(m_freeTotalKb)
            + " Kb.",
    };
}

} // namespace tolm
