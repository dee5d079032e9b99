#pragma once

#include "DriveInfo.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tolm {

// The lines of one disk-free report: drives C to Z that answer a space query, one line per
// column each, under the column headers, and the two totals over the fixed drives. Byte counts
// and totals are 64-bit, so the largest drives and their sum fit.
class DiskFreeReport {
public:
    // Queries every letter from C to Z once; a letter without readable space is left out.
    explicit DiskFreeReport(const DriveInfo& drives);

    // The type column's word; only "Fixed" drives count in the totals.
    static const char* typeWord(DriveType type);

    // Each column list, header line first.
    const std::vector<std::string>& driveColumn() const { return m_drives; }
    const std::vector<std::string>& typeColumn() const { return m_types; }
    const std::vector<std::string>& capacityColumn() const { return m_capacities; }
    const std::vector<std::string>& freeColumn() const { return m_frees; }

    // The two lines of the totals list.
    std::vector<std::string> totalLines() const;

    std::uint64_t capacityTotalKb() const { return m_capacityTotalKb; }
    std::uint64_t freeTotalKb() const { return m_freeTotalKb; }

    // Lines in each column, header included.
    int lineCount() const { return int(m_drives.size()); }

private:
    std::vector<std::string> m_drives;
    std::vector<std::string> m_types;
    std::vector<std::string> m_capacities;
    std::vector<std::string> m_frees;
    std::uint64_t m_capacityTotalKb = 0;
    std::uint64_t m_freeTotalKb = 0;
};

} // namespace tolm
