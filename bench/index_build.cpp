// Makes the index of a list on THREADS threads, as a scan on all cores does (bench/index.sh
// times it beside the scan).
//   bench_index_build LIST THREADS
#include "ListIndexBuilder.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_index_build LIST THREADS\n");
        return 2;
    }
    return tolm::ListIndexBuilder::buildFor(argv[1], unsigned(std::atoi(argv[2]))) ? 0 : 1;
}
