#include "TerminalFind.h"

#include "FindEntryPath.h"
#include "FindJob.h"
#include "FindSink.h"
#include "ListFile.h"
#include "SortedPathList.h"
#include "SystemDirectorySearch.h"
#include "TerminalOutput.h"

namespace tolm {

namespace {

// Keeps the entries in the results window's order and remembers a message that ended the job.
class CollectingSink : public FindSink {
public:
    explicit CollectingSink(TerminalOutput& output)
        : m_output(output)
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
        std::vector<std::string_view> batch { entry };
        m_entries.insert(batch);
    }
    void showMessage(BoxKind, const std::string& text) override
    {
        m_output.message("tolmwin: " + text);
        m_failed = true;
    }

    const SortedPathList& entries() const { return m_entries; }
    bool failed() const { return m_failed; }

private:
    TerminalOutput& m_output;
    SortedPathList m_entries;
    bool m_failed = false;
};

} // namespace

TerminalFind::TerminalFind(const DriveMap& drives, TerminalOutput& output, std::string listPath)
    : m_drives(drives)
    , m_output(output)
    , m_listPath(std::move(listPath))
{ }

int TerminalFind::run(const std::string& mask)
{
    if (!ListFile::openForReading(m_listPath).isOpen()) {
        m_output.message(TerminalOutput::NotScannedText);
        return TerminalOutput::Trouble;
    }
    SystemDirectorySearch search;
    CollectingSink sink(m_output);
    ListFile list;
    FindJob(m_drives, search, sink).run(m_listPath, mask, list);
    const SortedPathList& entries = sink.entries();
    for (size_t row = 0; row < entries.size(); ++row) {
        if (std::optional<std::string> host = FindEntryPath::hostPath(m_drives, entries.at(row)))
            m_output.result(*host);
    }
    if (!m_output.finish() || sink.failed())
        return TerminalOutput::Trouble;
    return entries.size() ? TerminalOutput::Done : TerminalOutput::NoMatch;
}

} // namespace tolm
