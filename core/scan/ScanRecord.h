#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tolm {

// When the last full scan put its list in place and how long it took, kept in tolmwin.scanned
// beside the list: what tells how fresh the list is, and whether a rescan is quick enough to run
// before a lookup that found nothing.
struct ScanRecord {
    std::chrono::system_clock::time_point ended;
    std::chrono::milliseconds took { 0 };

    static constexpr const char* FileName = "tolmwin.scanned";

    // The record in windowsDirectory; nothing when there is none or it cannot be read.
    static std::optional<ScanRecord> read(const std::string& windowsDirectory);
    // Writes it whole or not at all; a failure is not reported, since the list is in place.
    void write(const std::string& windowsDirectory) const;

    // "14:05" on the day of now, else "2027-01-02 14:05", local time.
    std::string endedText(std::chrono::system_clock::time_point now) const;
};

} // namespace tolm
