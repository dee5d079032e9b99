#pragma once

#include "ListLine.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolm {

class MessageBoxService;

// tolmwin.ini: fifteen CR LF lines addressed by position. Every reader follows LineReader's
// rules with its own limit per line; a short file reads as empty lines. Every rewrite is atomic
// (all fifteen lines or the old file whole) and throws IoError on failure. A file that is there
// but cannot be read (no permission, an I/O error, not a regular file) is never replaced: every
// reader throws IoError with the reason.
class SettingsFile {
public:
    static constexpr int LineCount = 15;
    static constexpr int CursorLine = 3;
    static constexpr int LastScanLine = 5;
    static constexpr int ValidityLine = 6;
    static constexpr int FirstRecentLine = 7;
    static constexpr int RecentCount = 6;
    static constexpr int AutoscanSectionLine = 13;
    // Line 13 as the scan setup dialog writes it (and, case ignored, checks it).
    static constexpr std::string_view AutoscanSection = "[Autoscan]";
    static constexpr int ExclusionsLine = 14;
    static constexpr int DelayLine = 15;

    // The limits of the readers, in bytes per line.
    static constexpr size_t NoLimit = static_cast<size_t>(-1);
    // The cursor and the recent folders are list lines, and keep the longest whole.
    static constexpr size_t WriterLimit = LineReadLimit;
    static constexpr size_t ScanSetupShowLimit = 260;
    static constexpr size_t ScanSetupOkLimit = std::max<size_t>(1024, LineReadLimit);
    // More than fifteen lines at those limits can ever need: a longer file is not read further,
    // and Edit1Change treats it as invalid.
    static constexpr size_t MaxFileSize = 64 * 1024;

    using Lines = std::array<std::string, LineCount>;
    using Recent = std::array<std::string, RecentCount>;

    // What the main window shows after Edit1Change.
    struct RecentFolders {
        // The file was missing or invalid and has been written fresh: clear the text of the
        // combo box and leave its list as it is.
        bool created = false;
        Recent newestFirst; // the six entries, newest first (only when !created)
        std::string text; // the newest entry (only when !created)
    };

    // What the scan setup dialog reads when shown: lines 5, 13, 14 and 15, 260 bytes each.
    struct ScanSetupLines {
        std::string lastScan;
        std::string autoscanSection;
        std::string exclusions;
        std::string delay;
    };

    explicit SettingsFile(std::string path);
    // The settings file (tolmwin.ini) of a Windows directory.
    static SettingsFile inDirectory(const std::string& windowsDirectory);

    const std::string& path() const { return m_path; }

    // The fifteen lines of a newly created file.
    static Lines freshLines();

    // Line number (1 to 15), at most limit bytes. Throws IoError when the file cannot be opened.
    std::string readLine(int number, size_t limit) const;
    // All fifteen lines, each at most limit bytes. Throws IoError when the file cannot be opened.
    Lines readLines(size_t limit) const;
    // Writes all fifteen lines atomically; throws IoError.
    void writeLines(const Lines& lines) const;

    // The lookup cursor: the line after the first "[curstring]" line (WriterLimit bytes at most).
    // None when there is no file or it holds no such line; throws IoError when it cannot be read.
    std::optional<std::string> readCursor() const;

    // Creates the file when missing, replaces an invalid one (line 6 is not "[lastsearch]", or
    // longer than MaxFileSize) and says so through boxes, and hands back the recent-folders
    // list. Throws IoError when the file cannot be read or the fresh file cannot be written;
    // never loops.
    RecentFolders Edit1Change(MessageBoxService& boxes) const;

    // Stores cursor as line 3 and records entry in the ring of recent folders. Neither this nor
    // UpdateCursor writes a file that already holds exactly what it would write.
    void UpdateRecentFolders(std::string_view entry, std::string_view cursor) const;
    // Stores cursor as line 3 alone: a folder reached without a text.
    void UpdateCursor(std::string_view cursor) const;

    // What a writer does when there is no file yet.
    enum class WhenMissing { Fail, Create };

    // Stores the upper-cased letters of the last scan of all drives but some as line 5. With
    // WhenMissing::Create (a command-line scan on a machine where the window never ran) a
    // missing file is created with the fresh lines first.
    void SaveLastScan(std::string_view letters, WhenMissing missing = WhenMissing::Fail) const;

    // The scan setup dialog: its reads when shown, and its Ok (lines 1 to 12 kept with
    // ScanSetupOkLimit bytes each, then "[Autoscan]", the exclusions and the delay as typed).
    ScanSetupLines readScanSetup() const;
    void saveScanSetup(std::string_view exclusions, std::string_view delay) const;

    // The ring rotation of the recent-folders list (lines 7 to 12, oldest first).
    static Recent rotateRecent(const Recent& oldestFirst, std::string_view entry);

private:
    enum class Loaded { Missing, Whole, TooLong };
    // Reads the file into bytes, MaxFileSize of it at most. Throws IoError when a file that is
    // there cannot be read.
    Loaded load(std::string& bytes) const;
    std::string loadOrThrow() const;
    static std::string bytesOf(const Lines& lines);
    // Writes lines unless the file's bytes (before) are already theirs.
    void rewrite(std::string_view before, const Lines& lines) const;

    std::string m_path;
};

} // namespace tolm
