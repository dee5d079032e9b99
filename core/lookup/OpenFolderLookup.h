#pragma once

#include "ListLine.h"
#include "SettingsFile.h"

#include <functional>
#include <string>
#include <string_view>

namespace tolm {

class CommandLineService;
class DriveMap;
class ListStream;
class MessageBoxService;

// Opens the next folder of the directory list that matches a typed text: three passes (the
// folder name equals the text, contains it, the whole path contains it), each round the list
// from the line after the lookup cursor. Streams the list; keeps nothing in memory but the
// current run of lines and, for each pass and each half of the search order, where its first
// matching line lies, so that the list is read about once for all three passes.
class OpenFolderLookup {
public:
    // What a lookup ended in, with the values it has always returned.
    enum class Result {
        Done = 2, // every outcome but a Cancel
        Cancelled = 3, // Cancel at the invalid-folder dialog
    };
    using enum Result;
    static constexpr size_t LineLimit = LineReadLimit;

    // None is owned; all must outlive the lookup.
    OpenFolderLookup(MessageBoxService& boxes, CommandLineService& commands, const DriveMap& drives,
        std::string listPath, SettingsFile settings);

    // Runs one lookup for text (not empty) and returns Done or Cancelled. useExplorer is the
    // state of "Use &Explorer when opening". Throws IoError when a read fails.
    Result run(const std::string& text, bool useExplorer);

    // The invalid-folder dialog's text for a list path: seven lines joined by a lone CR.
    static std::string invalidFolderText(std::string_view path);

    // A half of the search order that an earlier read of the same file showed to hold no
    // match for a pass is not read again for it, and one that holds a match is read from that
    // line; the list is still closed and opened where the pass would, so every message stays
    // the same. On by default; off, every pass reads its halves whole.
    void setSkipReadsThatCannotMatch(bool skip) { m_skipReads = skip; }

    // Asked once when a lookup found nothing, before it says so: true when it put a fresh list
    // in place, in which the lookup then looks again.
    void setLookAgain(std::function<bool()> lookAgain) { m_lookAgain = std::move(lookAgain); }

private:
    class Search;

    MessageBoxService& m_boxes;
    CommandLineService& m_commands;
    const DriveMap& m_drives;
    std::string m_listPath;
    SettingsFile m_settings;
    bool m_skipReads = true;
    std::function<bool()> m_lookAgain;
};

} // namespace tolm
