/*
 * Turns the kernel's mount list into a table and answers questions about paths from it. The text
 * goes from read() to parse(), which splits each line into fields, skips lines it cannot make out
 * and keeps the mounts in the order of the text. The path lookups rest on isAtOrBelow(), which
 * compares whole path components.
 */
#include "MountTable.h"

#include "AtomicFile.h"
#include "IoError.h"

#include <algorithm>
#include <array>

namespace tolm {

namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as three octal digits.
std::string unescape(std::string_view field)
{
    std::string out;
    out.reserve(field.size());
    for (size_t i = 0; i < field.size(); ++i) {
        // A cut-off or non-octal sequence is kept as written. "\040" gives 0 * 64 + 4 * 8 + 0 =
        // 32, a blank.
        if (field[i] == '\\' && i + 3 < field.size()) {
            auto digit = [&](size_t k) { return field[k] >= '0' && field[k] <= '7'; };
            if (digit(i + 1) && digit(i + 2) && digit(i + 3)) {
                out += char(
                    (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<std::string_view> splitBlanks(std::string_view line)
{
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && line[pos] == ' ')
            ++pos;
        size_t end = line.find(' ', pos);
        if (end == std::string_view::npos)
            end = line.size();
        // A run of blanks yields no empty field. The views point into the caller's text, which
        // must outlive them.
        if (end > pos)
            fields.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return fields;
}

bool parseDevice(std::string_view text, unsigned& major, unsigned& minor)
{
    size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return false;
    auto number = [](std::string_view digits, unsigned& out) {
        if (digits.empty())
            return false;
        out = 0;
        for (char c : digits) {
            if (c < '0' || c > '9')
                return false;
            out = out * 10 + unsigned(c - '0');
        }
        return true;
    };
    // "8:1" gives 8 and 1; "8:" fails with major already set.
    return number(text.substr(0, colon), major) && number(text.substr(colon + 1), minor);
}

} // namespace

MountTable MountTable::read()
{
    std::string text;
    try {
        if (!readWholeFile("/proc/self/mountinfo", text))
            return {};
    } catch (const IoError&) {
        // An unreadable list gives the same empty table as a missing one.
        return {};
    }
    return parse(text);
}

MountTable MountTable::parse(std::string_view text)
{
    MountTable table;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        // Split before unescaping, or an escaped blank in a mount point would break its field in
        // two.
        std::vector<std::string_view> f = splitBlanks(text.substr(pos, end - pos));
        pos = end + 1;
        // id parent major:minor root mountpoint options [optional...] - fstype source superopts
        auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
        // The number of optional fields varies, so type and source are found from the dash, which
        // must have six fields before it and two after.
        if (f.size() < 6 || dash == f.end() || f.end() - dash < 3 || dash - f.begin() < 6)
            continue;
        Mount m;
        if (!parseDevice(f[2], m.major, m.minor))
            continue;
        m.root = unescape(f[3]);
        m.mountPoint = unescape(f[4]);
        m.fsType = unescape(dash[1]);
        m.source = unescape(dash[2]);
        table.m_mounts.push_back(std::move(m));
    }
    return table;
}

bool MountTable::isAtOrBelow(std::string_view path, std::string_view prefix)
{
    // The general test would fail here: in "/home" the character after the prefix "/" is "h", not
    // a slash.
    if (prefix == "/")
        return !path.empty() && path.front() == '/';
    // "/mnt/data" is below "/mnt", but "/mnt2" is not.
    return path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

const MountTable::Mount* MountTable::containing(std::string_view path) const
{
    const Mount* best = nullptr;
    for (const Mount& m : m_mounts) {
        // The longest mount point wins; on a tie the later mount does, as it covers the earlier
        // one. The result points into m_mounts.
        if (isAtOrBelow(path, m.mountPoint)
            && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    }
    return best;
}

std::vector<std::string> MountTable::mountPointsBelow(std::string_view root) const
{
    std::vector<std::string> out;
    for (const Mount& m : m_mounts) {
        // The size test leaves out root itself.
        if (m.mountPoint.size() > root.size() && isAtOrBelow(m.mountPoint, root))
            out.push_back(m.mountPoint);
    }
    // Sorted first because unique() drops only neighbouring duplicates, which mounts stacked on
    // one point produce.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool MountTable::isPseudoFileSystem(std::string_view fsType)
{
    static constexpr std::array<std::string_view, 32> pseudo = { "proc", "sysfs", "devtmpfs",
        "devpts", "tmpfs", "ramfs", "cgroup", "cgroup2", "overlay", "squashfs", "securityfs",
        "pstore", "bpf", "debugfs", "tracefs", "mqueue", "hugetlbfs", "configfs", "fusectl",
        "autofs", "binfmt_misc", "efivarfs", "nsfs", "rpc_pipefs", "selinuxfs", "fuse.gvfsd-fuse",
        "fuse.portal", "fuse.lxcfs", "nfsd", "aufs", "erofs", "zram" };
    // Matches whole names, so "fuse.sshfs" is not pseudo although other fuse types are listed.
    return std::find(pseudo.begin(), pseudo.end(), fsType) != pseudo.end();
}

} // namespace tolm
