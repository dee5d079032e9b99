#pragma once

#include "UniqueFd.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace tolm {

// One of the two list files (tolmwin.dat, tolmwin.tmp), opened with the sharing rules that keep
// readers from half blocks and writers from each other, across processes too (advisory locks):
// readers share the file; an append or a creation holds it alone; an append and the replacement
// of the list exclude each other. No open ever waits: a held file fails at once as Busy. No open
// follows a symbolic link at the file's name, and anything but a regular file there (a FIFO, a
// socket, a device, a directory) is refused at once: the opens throw IoError saying what it is.
// Move-only. A created file is held (locked) from its creation until install() or destruction,
// and removed again when destroyed uninstalled; an append that is not finished leaves the file
// as it was, whatever ends the process.
class ListFile {
public:
    enum class Status { Open, Missing, Busy, Failed };

    ListFile() = default;
    ListFile(ListFile&& other) noexcept;
    ListFile& operator=(ListFile&& other) noexcept;
    ListFile(const ListFile&) = delete;
    ListFile& operator=(const ListFile&) = delete;
    ~ListFile();

    // Opens for reading from the first line. Busy while an append holds the file; other
    // readers and the replacement do not stand in the way.
    static ListFile openForReading(const std::string& path);

    // Creates the file new, after removing whatever stands at its name (so no hard link there
    // is written through), and holds it for any number of blocks, until install() or
    // destruction. Busy while another writer holds it, or another creator is making it.
    static ListFile create(const std::string& path);

    // Opens an existing file for writing one block at its end. The block goes into a copy
    // beside the file, which finish() renames over it. Missing when there is no file (none is
    // created); Busy while a reader or another writer holds it.
    static ListFile openForAppend(const std::string& path);

    // Opens the list for a revision: it is read as a reader reads it (Busy while an append holds
    // it), and the revised list is written into a new file beside it, which finish() puts in the
    // list's place with one rename. Readers are never refused; finish() throws ListChanged when
    // another writer replaced the list meanwhile, so that no one's list is lost. The new file
    // goes with this object unless it was put in place, whatever ends the revision. A revision
    // is not written out to the disk when it is put in place: see makeDurable(). Given a spare
    // (takeReplaced), the revision is written into it instead when no reader holds it.
    static ListFile openForRevision(const std::string& path);
    static ListFile openForRevision(const std::string& path, ListFile spare);

    // A revision put in place: the list that it replaced, at a name of its own beside the list
    // (none when it cannot be had), for the next revision to be written into. The name goes
    // with the spare. Only for a list that is not on the disk yet (a revision not written out):
    // one that is would be written over where a crash can find it half new.
    ListFile takeReplaced();

    // Writes the list at listPath and its name out to the disk, for the revisions put in place
    // since the last time. Until then a crash can leave the list as it was before them (ext4,
    // btrfs: a rename over a file writes the file's data out first), or, elsewhere, cut short
    // or empty; a scan rebuilds it, as the watcher's does at its start. Throws IoError.
    static void makeDurable(const std::string& listPath);

    // Puts tempPath in the place of listPath with one rename, so the list is at every instant
    // either the old one whole or the new one whole; readers of the old list keep reading it.
    // Throws IoError when a writer holds the list or tempPath, or when the rename fails.
    static void replace(const std::string& tempPath, const std::string& listPath);

    // A created file: puts it in the place of listPath as replace() does, and lets it go; a
    // reader finds the new list free from the moment it is in place. Throws IoError (ListBusy
    // while an append holds the list); the file is then still held.
    void install(const std::string& listPath);

    bool isOpen() const { return m_fd.isOpen(); }
    Status status() const { return m_status; }
    // The errno of a Failed open, 0 otherwise.
    int error() const { return m_error; }

    // The descriptor, for reading fast (a revision: its new file, open for reading too);
    // owned by this object.
    int fd() const { return m_fd.get(); }

    // A revision: the list being revised, open for reading; owned by this object.
    int sourceFd() const { return m_lockFd.get(); }

    // A revision: copies length bytes of the list being revised, from offset, to the end of the
    // new file. Throws IoError as write() does.
    void copyFromSource(std::uint64_t offset, std::uint64_t length);

    // Writes all of bytes at the end of the file; retries on EINTR and short writes. Throws
    // IoError (with the reason, a full disk included) when the bytes cannot all be written.
    void write(std::string_view bytes);

    // Declares the block complete. An append is renamed over the list and closed; a created
    // file stays held for the next block; a revision is put in place as told above. Throws
    // IoError when that fails.
    void finish();

private:
    enum class Mode { Reading, Created, Appending, Revising, Spare };

    static ListFile opened(UniqueFd fd, Mode mode, const std::string& path);
    static ListFile failed(Status status, int error = 0);
    void release() noexcept;
    void noteUnfinished();
    void installRevision();

    UniqueFd m_fd;
    Status m_status = Status::Failed;
    int m_error = 0;
    Mode m_mode = Mode::Reading;
    UniqueFd m_lockFd; // an append: the list, locked while its copy is written; a revision: the
                       // list read
    std::string m_path; // a created file: its name; an append: the copy's name; a revision: the
                        // new file's name, while it has one
    std::string m_target; // an append, a revision: the list that the new file replaces
    std::uint64_t m_unfinished
        = 0; // a created file or an append's copy: its UnfinishedFiles ticket
    UniqueFd m_replaced; // a revision put in place: the list it replaced, at m_replacedPath
    std::string m_replacedPath;
};

} // namespace tolm
