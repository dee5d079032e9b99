#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// Every folder of the directory list that matches a text, in the order in which the open-folder
// lookup would reach them: the lines whose folder name equals the text (pass 1) in search order,
// then those whose folder name contains it (pass 2), then those whose whole line contains it
// (pass 3). The search order is the lookup's: from the line after the cursor line round to the
// cursor line itself, or the whole list from the top when the cursor is none or not in the list.
// Each line is listed once, under the strictest pass that it matches; a line that the list holds
// twice is listed where its first copy in search order stands. The matching is OpenFolderLookup's
// (A to Z folded, lines cut to LineReadLimit bytes), so the first entry is what the lookup opens
// when that folder exists. DriveMap::hostPath gives a match's host path, as the opener receives it.
//
// Cost: one sequential read of the list at most (a run with a limit ends early once the rest
// cannot change its result), with the same fast search of whole runs of lines as the lookup;
// nothing is checked on disk and nothing is written. Memory holds only the matching lines, and with
// a limit at most limit of them for each pass and each half of the search order. Not bound to a
// thread; each run opens the list anew, so several may run at once on different threads.
class FolderQuery {
public:
    static constexpr size_t NoLimit = std::numeric_limits<size_t>::max();

    enum class Status {
        Done, // the list was read to its end (or the limit reached)
        NoList, // the list could not be opened (missing, or held by an append)
        Stopped, // stop was requested before the end; the matches are empty
    };

    struct Match {
        std::string line; // the list line, as read (cut to LineReadLimit bytes)
        int pass; // 1, 2 or 3: the strictest pass that it matches
    };

    struct Result {
        Status status = Status::Done;
        std::vector<Match> matches; // in the lookup's order, each line once
    };

    // listPath: the directory list (tolmwin.dat).
    explicit FolderQuery(std::string listPath);

    // A text as a user outside the window types it, as the list writes it: "/" as "\", for
    // users who see the folders' real paths and type what they see.
    static std::string listText(std::string typed);

    // The matches for text (an empty text matches nothing), the first limit of them at most.
    // cursor is the lookup cursor (SettingsFile::readCursor()), none or empty to start at the
    // top. stop is looked at for every run of lines read (a quarter of a megabyte) and ends the
    // read early with Stopped. Throws IoError when a read of the list fails.
    Result run(std::string_view text, const std::optional<std::string>& cursor,
        size_t limit = NoLimit, std::stop_token stop = {}) const;

    // Calls visit for every matching line in the same order, pass by pass, with memory that does
    // not grow with the number of matches: the list is read again for each pass (one that the
    // first read showed to hold no line of its own is left out), and a line that the list holds
    // twice is visited twice. visit gets the line (cut to LineReadLimit bytes) and its pass, and
    // returns false to end the run there (Done). The accept filter is not used. Throws IoError when
    // a read of the list fails.
    using Visit = std::function<bool(std::string_view line, int pass)>;
    Status each(std::string_view text, const std::optional<std::string>& cursor, const Visit& visit,
        std::stop_token stop = {}) const;

    // The number of lines that each() would visit: every line (cut to 512 bytes) that contains
    // the text, since every pass asks that. Nothing when the list cannot be opened. Throws
    // IoError when a read of the list fails.
    std::optional<size_t> count(std::string_view text) const;

    // Leaves out every matching line for which accept is false (a folder that no longer
    // exists, say) before it can take one of the limit's places. accept runs on the thread of
    // run(), for the matching lines only, and never again once the limit's places are full.
    using Accept = std::function<bool(std::string_view line)>;
    void setAccept(Accept accept) { m_accept = std::move(accept); }

private:
    class Collector;

    std::string m_listPath;
    Accept m_accept;
};

} // namespace tolm
