// The floor for the scan benchmark: a minimal parallel walk that lists every folder below a root
// with getdents64 on one thread per core (the affinity mask), skipping names that begin with a
// full stop, staying on the root's filesystem, writing nothing. Prints the folders found.
//   bench_floor_walk ROOT
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// One record as the raw getdents64 call lays it out in the buffer. Records differ in length, so
// d_reclen leads to the next one, not sizeof.
struct Linux_dirent64 {
    ino64_t d_ino;
    off64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
};

std::mutex mutex;
std::condition_variable ready;
std::vector<std::string> work;
// Walkers that have taken a folder but not yet queued its subfolders; guarded by mutex, as work
// is.
unsigned busy = 0;
std::atomic<unsigned long> folders { 0 };
dev_t rootDevice;

void walker()
{
    std::vector<char> buffer(64 * 1024);
    std::vector<std::string> found;
    for (;;) {
        std::string path;
        {
            std::unique_lock lock(mutex);
            // An empty list alone does not end the walk: while busy is 1, that walker may still
            // add folders.
            ready.wait(lock, [] { return !work.empty() || busy == 0; });
            if (work.empty())
                return;
            path = std::move(work.back());
            work.pop_back();
            ++busy;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        found.clear();
        if (fd >= 0) {
            struct stat st;
            // A mount point is counted from its parent's listing, but its own contents are not
            // read.
            if (::fstat(fd, &st) == 0 && st.st_dev == rootDevice) {
                for (;;) {
                    const long n = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
                    if (n <= 0)
                        break;
                    for (long at = 0; at < n;) {
                        auto* entry = reinterpret_cast<Linux_dirent64*>(buffer.data() + at);
                        at += entry->d_reclen;
                        // The full stop test also drops "." and "..", which would otherwise send
                        // the walk round forever.
                        if (entry->d_type == DT_DIR && entry->d_name[0] != '.')
                            found.push_back(path + '/' + entry->d_name);
                    }
                }
            }
            ::close(fd);
        }
        folders += found.size();
        std::lock_guard lock(mutex);
        for (std::string& folder : found)
            work.push_back(std::move(folder));
        // Done under the same lock as the pushes; lowered earlier, busy could read 0 with folders
        // still unqueued, and waiting walkers would quit.
        --busy;
        ready.notify_all();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_floor_walk ROOT\n");
        return 2;
    }
    struct stat st;
    if (::stat(argv[1], &st) != 0)
        return 1;
    rootDevice = st.st_dev;
    // Queued before any thread starts, or the first walker would find nothing to do and return.
    work.push_back(argv[1]);
    cpu_set_t set;
    unsigned threads = 1;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        threads = unsigned(CPU_COUNT(&set));
    std::vector<std::thread> pool;
    for (unsigned i = 0; i < threads; ++i)
        pool.emplace_back(walker);
    for (std::thread& thread : pool)
        thread.join();
    // The root appears in no listing, so it is added here: three folders below it print 4.
    std::printf("%lu\n", folders.load() + 1);
}
