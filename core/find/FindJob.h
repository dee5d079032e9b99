#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolm {

class DirectorySearch;
class DriveMap;
class FindSink;
class ListFile;

// The file finder: each folder of the directory list is searched for the mask, and every
// matching entry becomes a full path in the results. The body of the main window's
// WinThread1ThreadProc, and the line count of its FindthefilesClick.
class FindJob {
public:
    // Entries the results list holds at most; "Too Many Files" beyond. Bounds the memory of a
    // find over a huge tree (a few hundred bytes per entry at most).
    static constexpr std::uint64_t DefaultCapacity = 5'000'000;

    static constexpr const char* NotScannedText = "You must scan your drives first ";
    static constexpr const char* BusyText = "File Busy";
    static constexpr const char* TooManyText = "Too Many Files";

    // Folders are listed on several threads at once: listing is a few system calls per folder,
    // and the system serves many side by side. One thread per core that the process may run
    // on, 2 to 16.
    static unsigned defaultSearchThreads();

    // search must be safe to call from several threads.
    FindJob(const DriveMap& drives, DirectorySearch& search, FindSink& sink,
        std::uint64_t capacity = DefaultCapacity, unsigned searchThreads = defaultSearchThreads());

    // The lines of the list at listPath, or nothing when it cannot be opened for reading. Holds
    // one line in memory at a time; throws IoError on a read error.
    static std::optional<std::uint64_t> countLines(const std::string& listPath);

    // "Matches Found: " followed by count in decimal.
    static std::string matchesText(std::uint64_t count);

    // Runs the find. Opens the list at listPath into listFile and leaves it open for the caller
    // to close, even when a JobKilled or an IoError (a read error) ends the job.
    void run(const std::string& listPath, std::string_view mask, ListFile& listFile);

private:
    const DriveMap& m_drives;
    DirectorySearch& m_search;
    FindSink& m_sink;
    std::uint64_t m_capacity;
    unsigned m_searchThreads;
};

} // namespace tolm
