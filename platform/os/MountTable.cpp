#include "MountTable.h"

#include "AtomicFile.h"
#include "FileSystem.h"
#include "IoError.h"

#include <libmount.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <memory>
#include <sys/sysmacros.h>

namespace tolm {

namespace {

// A line that libmount cannot read is left out; the rest of the table still counts.
int skipLine(libmnt_table*, const char*, int)
{
    // A positive result lets libmount go on with the next line; a negative one would end the
    // parse.
    return 1;
}

} // namespace

MountTable MountTable::read()
{
    std::string text;
    try {
        if (!readWholeFile("/proc/self/mountinfo", text))
            return {};
    } catch (const IoError&) {
        return {};
    }
    MountTable table = parse(text);
    // udev's links name each filesystem's device: reading them needs no access to the device
    // itself, and touches no mounted filesystem.
    std::unique_ptr<DIR, int (*)(DIR*)> links(::opendir("/dev/disk/by-uuid"), &::closedir);
    if (!links)
        return table;
    std::vector<std::pair<std::string, std::string>> devices; // device path, UUID
    while (const dirent* entry = ::readdir(links.get())) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string link = std::string("/dev/disk/by-uuid/") + entry->d_name;
        devices.emplace_back(canonicalPath(link), entry->d_name);
    }
    for (Mount& m : table.m_mounts) {
        if (!m.source.starts_with("/dev/"))
            continue;
        const std::string device = canonicalPath(m.source);
        for (const auto& [path, uuid] : devices)
            if (path == device)
                m.uuid = uuid;
    }
    return table;
}

MountTable MountTable::parse(std::string_view text)
{
    MountTable table;
    // fmemopen() may refuse a buffer of size zero.
    if (text.empty())
        return table;
    // Opened for reading only, so nothing is written through the cast.
    std::unique_ptr<FILE, int (*)(FILE*)> stream(
        ::fmemopen(const_cast<char*>(text.data()), text.size(), "r"), &std::fclose);
    std::unique_ptr<libmnt_table, void (*)(libmnt_table*)> parsed(
        mnt_new_table(), &mnt_unref_table);
    std::unique_ptr<libmnt_iter, void (*)(libmnt_iter*)> iter(
        mnt_new_iter(MNT_ITER_FORWARD), &mnt_free_iter);
    if (!stream || !parsed || !iter)
        return table;
    mnt_table_set_parser_errcb(parsed.get(), &skipLine);
    if (mnt_table_parse_stream(parsed.get(), stream.get(), "mountinfo") != 0)
        return table;
    // A std::string must not be built from a null pointer, so an absent type or source becomes
    // empty.
    auto text_of = [](const char* value) { return std::string(value ? value : ""); };
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(parsed.get(), iter.get(), &fs) == 0) {
        // Only mountinfo lines carry a device number and a root; anything else is no mount here.
        if (!mnt_fs_is_kernel(fs) || !mnt_fs_get_root(fs) || !mnt_fs_get_target(fs))
            continue;
        Mount m;
        m.mountPoint = text_of(mnt_fs_get_target(fs));
        m.root = text_of(mnt_fs_get_root(fs));
        m.fsType = text_of(mnt_fs_get_fstype(fs));
        m.source = text_of(mnt_fs_get_source(fs));
        dev_t device = mnt_fs_get_devno(fs);
        m.major = major(device);
        m.minor = minor(device);
        table.m_mounts.push_back(std::move(m));
    }
    return table;
}

bool MountTable::isAtOrBelow(std::string_view path, std::string_view prefix)
{
    // The general test below would look for a slash after the prefix, and "/home" has 'h' there.
    if (prefix == "/")
        return !path.empty() && path.front() == '/';
    // With prefix "/home/a", the path "/home/ab" has 'b' at index 7 and is refused, while
    // "/home/a/x" has a slash there and passes.
    return path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

const MountTable::Mount* MountTable::containing(std::string_view path) const
{
    const Mount* best = nullptr;
    for (const Mount& m : m_mounts) {
        // On equal lengths the later entry wins, since it covers the earlier mount at the same
        // point.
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
        if (m.mountPoint.size() > root.size() && isAtOrBelow(m.mountPoint, root))
            out.push_back(m.mountPoint);
    }
    std::sort(out.begin(), out.end());
    // Mounts stacked on one point repeat its name; sorting has made the repeats adjacent, as
    // unique() needs.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool MountTable::isPseudoFileSystem(std::string_view fsType)
{
    const std::string type(fsType);
    // Read-only images of software (snaps, live systems) are real filesystems to libmount, but
    // hold no user data either.
    return mnt_fstype_is_pseudofs(type.c_str()) == 1 || type == "squashfs" || type == "erofs";
}

bool MountTable::isNetworkFileSystem(std::string_view fsType)
{
    const std::string type(fsType);
    // libmount knows the kernel's network filesystems and sshfs; these others it does not.
    return mnt_fstype_is_netfs(type.c_str()) == 1 || type == "ceph" || type == "fuse.rclone"
        || type == "fuse.s3fs" || type == "davfs" || type == "fuse.davfs";
}

} // namespace tolm
