// Writes a copy of LIST beside it as a scan writes its list, its index made meanwhile on WORKERS
// threads (ListIndexFeed), and puts both in place of LIST.copy and its index: for the peak
// memory of the index that a scan of a list of that size makes.
//   bench_index_feed LIST WORKERS [PART BYTES]
#include "FdRead.h"
#include "ListFile.h"
#include "ListIndex.h"
#include "ListIndexFeed.h"
#include "ListWriter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    using namespace tolm;
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: bench_index_feed LIST WORKERS [PART BYTES]\n");
        return 2;
    }
    try {
        const std::string copy = std::string(argv[1]) + ".copy";
        ListFile source = ListFile::openForReading(argv[1]);
        ListFile file = ListFile::create(copy + ".tmp");
        ListIndexFeed feed(file.fd(), unsigned(std::atoi(argv[2])),
            argc == 4 ? std::strtoull(argv[3], nullptr, 10) : ListIndexFeed::DefaultPartBytes);
        {
            ListWriter out(file);
            out.setWritten([&](std::string_view bytes) { feed.written(bytes.size()); });
            constexpr std::size_t Piece = 32 * 1024; // as a walk's output hands them over
            std::unique_ptr<char[]> buffer(new char[Piece]);
            for (std::uint64_t at = 0;;) {
                const std::size_t n = readAt(source.fd(), at, buffer.get(), Piece);
                if (n == 0)
                    break;
                out.appendLines({ buffer.get(), n });
                at += n;
            }
            out.finish();
        }
        feed.end(ListIndex::pathFor(copy));
        file.install(copy);
        feed.commit();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_index_feed: %s\n", e.what());
        return 1;
    }
}
