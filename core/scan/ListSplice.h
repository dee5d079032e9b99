#pragma once

#include "ListFile.h"
#include "ListLineage.h"

#include <map>
#include <string>

namespace tolm {

class DriveScanner;

// Brings the directory list up to date where folders changed, without a scan of their drives: the
// lines of each changed folder are written anew in place by the scan's own walk and rules, those
// of its unchanged subfolders taken over from the list as they stand, and the revised list takes
// the list's place as a scan's does (readers never refused, never a torn list). Once every folder
// whose entries changed has been named, the list is byte for byte what a scan of its drives would
// write. Blocks of a drive letter in lower case (an append as typed) are left as they are.
class ListSplice {
public:
    enum class Change {
        Entries, // the folder's entries changed: a subfolder made, removed, renamed, moved
        Whole, // anything at or below the folder may have changed (moved in, permissions)
    };

    // Names the folder whose list line is line as changed. A whole change is a change of its
    // parent's entries too; a root line's whole change rescans the drive.
    void add(const std::string& line, Change change);

    // Names every folder that other names, as other names it.
    void add(const ListSplice& other)
    {
        for (const auto& [line, change] : other.m_changes)
            add(line, change);
    }

    bool empty() const { return m_changes.empty(); }
    std::size_t size() const { return m_changes.size(); }
    void clear() { m_changes.clear(); }

    enum class Result {
        Replaced, // the revised list is in place
        NothingToDo, // no list, an empty one, or no change within its drives
        Busy, // an append holds the list, or other writers kept replacing it: try again later
    };

    // Revises the list that scanner writes (tolmwin.dat in its directory), with scanner's walk
    // and rules; the changes are forgotten once in place, and kept otherwise. Throws IoError
    // when the list cannot be read or the revision written (the list stays as it was), and
    // JobKilled when the calling thread's job is killed (no revision is left behind).
    Result apply(DriveScanner& scanner);

    // Whether a revision put in place is not yet written out to the disk: revisions are not,
    // so that a burst of them costs no writeout each (ListFile::makeDurable tells what a crash
    // can leave meanwhile).
    bool unwritten() const { return !m_unwritten.empty(); }
    // Writes the list that the last revision went into out to the disk; for when the changes
    // have stopped for a moment. Throws IoError.
    void writeOut();

    // Where the last revisions put the lines of the lists they were made from (for tests).
    ListLineage& lineage() { return m_lineage; }

    // The list line of the folder above line ("C:\a" for "C:\a\b", "C:\" for "C:\a").
    static std::string parentLine(const std::string& line);

private:
    class Revision;

    std::map<std::string, Change> m_changes; // by list line, sorted so a subtree is a range
    std::string m_unwritten; // the list of a revision not yet written out
    ListLineage m_lineage; // where the last revisions put the lines of the lists before them
    ListFile m_spare; // the list that the last revision replaced, for the next one to write over
};

} // namespace tolm
