#include "TerminalFind.h"
#include "DriveMap.h"
#include "TerminalLookup.h"

#include "FindEntryPath.h"
#include "FindJob.h"
#include "FindSink.h"
#include "ListFile.h"
#include "SortedPathList.h"
#include "SystemDirectorySearch.h"
#include "TerminalOutput.h"

namespace tolm {

namespace {

// The "." and ".." entries that the search reports for every folder but a root: the results
// window keeps them, a shell user has the folder itself already.
bool isDotEntry(std::string_view entry)
{
    // The backslash is part of the test: "C:\docs\." is a dot entry, a file "C:\docs\a." is not.
    return entry.ends_with("\\.") || entry.ends_with("\\..");
}

// Keeps the entries in the results window's order, or prints each at once when unsorted, and
// remembers a message that ended the job.
class CollectingSink : public FindSink {
public:
    CollectingSink(const DriveMap& drives, TerminalOutput& output, bool sorted)
        : m_drives(drives)
        , m_output(output)
        , m_sorted(sorted)
    { }

    void jobStarted() override { }
    void showResultsWindow() override { }
    void setMatchCount(std::uint64_t) override { }
    void setStatus(std::string_view) override { }
    void stepProgress() override { }
    void resetProgress() override { }
    void focusResults() override { }
    void addResult(std::string_view entry) override
    {
        if (isDotEntry(entry))
            return;
        // Counted in both modes, since unsorted entries are not kept and entries() could not tell
        // that there were matches.
        ++m_count;
        if (!m_sorted) {
            print(entry);
            return;
        }
        std::vector<std::string_view> batch { entry };
        m_entries.insert(batch);
    }
    // An entry for which the drive map yields no host path is left out without a message, though
    // addResult has counted it.
    void print(std::string_view entry)
    {
        if (std::optional<std::string> host = FindEntryPath::hostPath(m_drives, entry))
            m_output.result(*host);
    }
    void showMessage(BoxKind, const std::string& text) override
    {
        m_output.message("tolmwin: " + text);
        m_failed = true;
    }

    const SortedPathList& entries() const { return m_entries; }
    std::uint64_t count() const { return m_count; }
    bool failed() const { return m_failed; }

private:
    const DriveMap& m_drives;
    TerminalOutput& m_output;
    bool m_sorted;
    std::uint64_t m_count = 0;
    SortedPathList m_entries;
    bool m_failed = false;
};

} // namespace

TerminalFind::TerminalFind(const DriveMap& drives, TerminalOutput& output, std::string listPath)
    : m_drives(drives)
    , m_output(output)
    , m_listPath(std::move(listPath))
{ }

int TerminalFind::run(const std::string& mask, bool sorted)
{
    if (!ListFile::openForReading(m_listPath).isOpen()) {
        m_output.notScanned();
        return TerminalOutput::Trouble;
    }
    // The folders of a drive whose filesystem has gone are not searched: one line for each.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (std::string gone = m_drives.goneText(letter); !gone.empty())
            m_output.message(TerminalLookup::goneDriveText(letter, gone));
    SystemDirectorySearch search;
    CollectingSink sink(m_drives, m_output, sorted);
    ListFile list;
    FindJob(m_drives, search, sink).run(m_listPath, mask, list);
    const SortedPathList& entries = sink.entries();
    for (size_t row = 0; row < entries.size(); ++row)
        sink.print(entries.at(row));
    if (!m_output.finish() || sink.failed())
        return TerminalOutput::Trouble;
    if (sink.count() == 0) {
        m_output.message(TerminalOutput::noSuchThing(mask));
        return TerminalOutput::NoMatch;
    }
    return TerminalOutput::Done;
}

} // namespace tolm
