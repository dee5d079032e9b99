// tolm_index_state LIST: whether the index beside the directory list LIST was made from the list
// as it is now. Prints current, missing, stale or damaged; exit 0 for current, 1 otherwise, 2 when
// the list cannot be read.
#include "ListFile.h"
#include "ListIndex.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    using tolm::ListIndex;
    if (argc != 2) {
        std::fprintf(stderr, "usage: tolm_index_state LIST\n");
        return 2;
    }
    try {
        const tolm::ListFile list = tolm::ListFile::openForReading(argv[1]);
        if (!list.isOpen()) {
            std::fprintf(stderr, "tolm_index_state: cannot read %s\n", argv[1]);
            return 2;
        }
        ListIndex::State state = ListIndex::State::Missing;
        ListIndex::open(ListIndex::pathFor(argv[1]), list.fd(), &state);
        const char* name = "damaged";
        switch (state) {
        case ListIndex::State::Current:
            name = "current";
            break;
        case ListIndex::State::Missing:
            name = "missing";
            break;
        case ListIndex::State::Stale:
            name = "stale";
            break;
        default:
            break;
        }
        std::printf("%s\n", name);
        return state == ListIndex::State::Current ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tolm_index_state: %s\n", error.what());
        return 2;
    }
}
