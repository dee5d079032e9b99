#include "ListSplice.h"

#include "Directory.h"
#include "DriveScanner.h"
#include "FdRead.h"
#include "IoError.h"
#include "ListFile.h"
#include "ListIndex.h"
#include "ListLine.h"
#include "ListWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tolm {

namespace {

bool isRootLine(std::string_view line)
{
    return line.size() == RootLineLength;
}

// What a folder's line is followed by in its subfolders' lines: nothing after a root line, which
// ends in a backslash already.
std::string prefixBelow(std::string_view line)
{
    return isRootLine(line) ? std::string(line) : std::string(line) + '\\';
}

// Where a folder stands in the list: its line and the lines of its subtree, [begin, end).
struct Span {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
};

// Thrown where a changed folder can no longer be entered: its parent's entries are read again.
struct Escalate {
    std::string line;
};

// The list being revised, mapped for reading.
class MappedList {
public:
    explicit MappedList(int fd)
    {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            throw IoError(std::string("Cannot read the directory list: ") + std::strerror(errno));
        m_size = std::size_t(st.st_size);
        if (m_size == 0)
            return;
        void* at = ::mmap(nullptr, m_size, PROT_READ, MAP_SHARED, fd, 0);
        if (at == MAP_FAILED)
            throw IoError(std::string("Cannot read the directory list: ") + std::strerror(errno));
        ::madvise(at, m_size, MADV_SEQUENTIAL);
        m_data = static_cast<const char*>(at);
    }
    ~MappedList()
    {
        if (m_data)
            ::munmap(const_cast<char*>(m_data), m_size);
    }
    MappedList(const MappedList&) = delete;
    MappedList& operator=(const MappedList&) = delete;

    std::string_view bytes() const { return { m_data, m_size }; }

    // The end of the subtree of the folder whose line is line and begins at begin.
    std::uint64_t subtreeEnd(std::string_view line, std::uint64_t begin) const
    {
        const std::string_view all = bytes();
        std::size_t at = begin + line.size() + 2;
        if (isRootLine(line)) {
            // Only a root line ends in a backslash: the next one begins the next block.
            for (std::size_t next = all.find(":\\\r\n", at); next != std::string_view::npos;
                 next = all.find(":\\\r\n", next + 1)) {
                if (next >= 2 && all[next - 2] == '\n')
                    return next - 1;
            }
            return all.size();
        }
        const std::string prefix = prefixBelow(line);
        while (at < all.size() && all.substr(at).starts_with(prefix)) {
            std::size_t end = all.find('\n', at);
            at = end == std::string_view::npos ? all.size() : end + 1;
        }
        return at;
    }

    // The subtrees of the subfolders listed directly below the folder line in span, by name.
    std::unordered_map<std::string_view, Span> children(std::string_view line, Span span) const
    {
        std::unordered_map<std::string_view, Span> found;
        const std::string_view all = bytes();
        const std::size_t prefix = prefixBelow(line).size();
        Span* last = nullptr;
        for (std::size_t at = span.begin + line.size() + 2; at < span.end;) {
            std::size_t end = all.find('\n', at);
            end = end == std::string_view::npos ? all.size() : end + 1;
            // A line of the subtree holds its folder's line and at least one name; an edited
            // line that does not is nobody's.
            if (end < at + prefix + 2) {
                at = end;
                continue;
            }
            const std::string_view name = all.substr(at + prefix, end - 2 - at - prefix);
            if (name.find('\\') == std::string_view::npos) {
                if (last)
                    last->end = at;
                last = &found[name];
                last->begin = at;
            }
            at = end;
        }
        if (last)
            last->end = span.end;
        return found;
    }

private:
    const char* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace

// One revision of the list: the changed folders found in it, and the new list written from it.
class ListSplice::Revision {
public:
    Revision(const std::map<std::string, Change>& changes, DriveScanner& scanner, ListFile& file,
        ListLineage& lineage)
        : m_changes(changes)
        , m_scanner(scanner)
        , m_list(file.sourceFd())
        , m_file(file)
        , m_out(file)
        , m_lineage(lineage)
    {
        m_revisesOwn = m_lineage.open(m_list.bytes(), ListIndex::stampOf(file.sourceFd()),
            ListIndex::pathFor(scanner.listPath()));
    }
    ~Revision() { m_lineage.close(); }

    // Whether the list revised is the one that the last revision put in place.
    bool revisesOwn() const { return m_revisesOwn; }

    // Finds the folders to write anew: those with no changed folder above them, every place
    // where they stand. Returns the line of one that is not listed (its parent is then to be
    // read instead), or nothing when all were found.
    std::optional<std::string> locate()
    {
        m_tops.clear();
        for (const auto& [line, change] : m_changes) {
            if (below(line))
                continue;
            std::vector<std::uint64_t> found = m_lineage.find(line);
            if (found.empty()) {
                if (isRootLine(line))
                    continue; // a drive that the list does not hold
                return line;
            }
            for (std::uint64_t at : found)
                m_tops.push_back({ at, m_list.subtreeEnd(line, at), &line, change });
        }
        std::sort(m_tops.begin(), m_tops.end(),
            [](const Top& a, const Top& b) { return a.span.begin < b.span.begin; });
        return std::nullopt;
    }

    bool hasWork() const { return !m_tops.empty(); }

    // Writes the revised list; throws Escalate for a changed folder that cannot be entered.
    void write()
    {
        std::uint64_t done = 0;
        for (const Top& top : m_tops) {
            if (top.span.begin < done)
                continue; // inside another one's block (a drive rescanned whole)
            copy(done, top.span.begin - done);
            writeTop(top);
            done = top.span.end;
        }
        copy(done, m_list.bytes().size() - done);
        const FileIdentity written = fileIdentity(m_file.fd());
        m_out.finish();
        // Its stamp, unless another writer has replaced it already.
        const ListFile installed = ListFile::openForReading(m_scanner.listPath());
        if (!installed.isOpen())
            return;
        const FileIdentity now = fileIdentity(installed.fd());
        if (now.device == written.device && now.inode == written.inode)
            m_lineage.revised(ListIndex::stampOf(installed.fd()), std::move(m_runs));
    }

private:
    struct Top {
        Span span;
        const std::string* line;
        Change change;
    };
    // A folder being read anew: its listed subfolders, and the depth of their walk.
    struct Level {
        std::unordered_map<std::string_view, Span> children;
        std::size_t prefix;
        std::size_t depth;
    };

    // Takes length bytes of the list from offset over unchanged, noting where they went.
    void copy(std::uint64_t offset, std::uint64_t length)
    {
        if (length == 0)
            return;
        const std::uint64_t at = m_out.added();
        if (!m_runs.empty() && m_runs.back().end == at
            && m_runs.back().from + (m_runs.back().end - m_runs.back().begin) == offset)
            m_runs.back().end += length;
        else
            m_runs.push_back({ at, at + length, offset });
        m_out.appendFromSource(offset, length);
    }

    // Whether a changed folder stands above line.
    bool below(const std::string& line) const
    {
        for (std::string up = line; !isRootLine(up);) {
            up = parentLine(up);
            if (m_changes.contains(up))
                return true;
        }
        return false;
    }

    bool changedBelow(const std::string& line) const
    {
        const std::string prefix = prefixBelow(line);
        auto it = m_changes.upper_bound(prefix);
        return it != m_changes.end() && it->first.starts_with(prefix);
    }

    const Change* changeOf(const std::string& line) const
    {
        auto it = m_changes.find(line);
        return it == m_changes.end() ? nullptr : &it->second;
    }

    void writeTop(const Top& top)
    {
        const std::string& line = *top.line;
        const char letter = line.front();
        if (letter != m_letter) {
            m_root = m_scanner.beginDrive(letter);
            m_letter = letter;
        }
        if (!m_root) {
            // No drive behind the letter now: its lines are left for a scan to settle.
            copy(top.span.begin, top.span.end - top.span.begin);
            return;
        }
        Directory root = Directory::open(*m_root);
        std::string walked = line;
        if (isRootLine(line)) {
            // As a scan's block: a root that cannot be entered has none, one that can be
            // entered but not listed keeps its line alone.
            if (!root.isOpen() && !(root.error() == EACCES && Directory::canEnter(*m_root)))
                return;
            m_out.appendLine(line);
            if (!root.isOpen())
                return;
            if (top.change == Change::Whole)
                m_scanner.writeBelowRoot(m_out, root, walked);
            else
                readAgain(root, walked, top.span, 0);
            return;
        }
        std::string relative = line.substr(RootLineLength);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        Directory folder
            = root.isOpen() ? Directory::openBelow(root, relative.c_str()) : Directory();
        if (!folder.isOpen())
            throw Escalate { parentLine(line) };
        copy(top.span.begin, line.size() + 2);
        readAgain(folder, walked, top.span, 1);
    }

    // Writes the lines below folder as the walk finds them, taking each unchanged subfolder's
    // lines from the list.
    void readAgain(const Directory& folder, std::string& line, Span span, std::size_t depth,
        bool listed = false)
    {
        m_levels.push_back({ m_list.children(line, span), prefixBelow(line).size(), depth + 1 });
        struct Pop {
            std::vector<Level>& levels;
            ~Pop() { levels.pop_back(); }
        } pop { m_levels };
        m_scanner.writeBelow(m_out, folder, line, depth, m_below, listed);
    }

    bool takeBelow(const Directory& folder, std::string& line, std::size_t depth)
    {
        const Level& level = m_levels.back();
        if (depth != level.depth)
            return false; // a walk below a new subfolder
        auto listed = level.children.find(std::string_view(line).substr(level.prefix));
        const Change* change = changeOf(line);
        if (listed == level.children.end() || (change && *change == Change::Whole))
            return false; // the walk goes below it
        const Span span = listed->second;
        if (!change && !changedBelow(line)) {
            const std::uint64_t own = line.size() + 2;
            copy(span.begin + own, span.end - span.begin - own);
            return true;
        }
        readAgain(folder, line, span, depth, true);
        return true;
    }

    const std::map<std::string, Change>& m_changes;
    DriveScanner& m_scanner;
    MappedList m_list;
    ListFile& m_file;
    ListWriter m_out;
    ListLineage& m_lineage;
    std::vector<ListLineage::Run> m_runs; // what was copied, for the lineage
    bool m_revisesOwn = false;
    std::vector<Top> m_tops;
    std::vector<Level> m_levels;
    char m_letter = 0;
    std::optional<std::string> m_root;
    const DriveScanner::Below m_below
        = [this](const Directory& folder, std::string& line, std::size_t depth) {
              return takeBelow(folder, line, depth);
          };
};

std::string ListSplice::parentLine(const std::string& line)
{
    const std::size_t slash = line.rfind('\\');
    if (slash == std::string::npos || slash + 1 <= RootLineLength)
        return line.substr(0, RootLineLength);
    return line.substr(0, slash);
}

void ListSplice::add(const std::string& line, Change change)
{
    if (line.size() < RootLineLength)
        return;
    auto [it, added] = m_changes.try_emplace(line, change);
    if (!added && change == Change::Whole)
        it->second = Change::Whole;
    if (change == Change::Whole && !isRootLine(line))
        add(parentLine(line), Change::Entries);
}

ListSplice::Result ListSplice::apply(DriveScanner& scanner)
{
    if (m_changes.empty())
        return Result::NothingToDo;
    // Each change is the same walk with the same rules as a scan's, read afresh.
    scanner.beginRun();
    for (int replaced = 0;;) {
        ListFile file = ListFile::openForRevision(scanner.listPath(), std::move(m_spare));
        bool revisedOwn = false;
        switch (file.status()) {
        case ListFile::Status::Open:
            break;
        case ListFile::Status::Missing:
            return Result::NothingToDo;
        case ListFile::Status::Busy:
            return Result::Busy;
        case ListFile::Status::Failed:
            throw IoError("Cannot read " + scanner.listPath() + ": " + std::strerror(file.error()));
        }
        try {
            Revision revision(m_changes, scanner, file, m_lineage);
            if (std::optional<std::string> missing = revision.locate()) {
                add(parentLine(*missing), Change::Entries);
                continue;
            }
            if (!revision.hasWork()) {
                m_changes.clear();
                return Result::NothingToDo;
            }
            revision.write();
            revisedOwn = revision.revisesOwn();
        } catch (const Escalate& escalate) {
            add(escalate.line, Change::Entries);
            continue;
        } catch (const ListChanged&) {
            if (++replaced == 3)
                return Result::Busy;
            continue;
        }
        m_changes.clear();
        // The list replaced is written over by the next revision while it is one of these
        // revisions that is not on the disk yet.
        m_spare = revisedOwn && !m_unwritten.empty() ? file.takeReplaced() : ListFile();
        m_unwritten = scanner.listPath();
        return Result::Replaced;
    }
}

void ListSplice::writeOut()
{
    // Tried once: a list that cannot be written out now is written out by the next scan.
    m_spare = ListFile();
    if (const std::string list = std::exchange(m_unwritten, {}); !list.empty())
        ListFile::makeDurable(list);
}

} // namespace tolm
