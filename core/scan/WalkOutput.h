#pragma once

#include "ScratchFile.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tolm {

// The lines of a walk on several threads, put back in the order of the walk on one. Each thread
// writes the lines of the subtree it walks into a segment of its own; where a subtree was taken
// over by another thread, its segment's place is marked, so that the segments form a tree whose
// depth-first reading is the list. One reader reads it while the writers write, waiting where
// they have not got to yet. Writers never wait: their lines go to chunks of a pool of fixed
// size, and while the pool is used up, to a scratch file, from which the reader reads them back
// at their place. What waits in memory is so bounded whatever the tree and however slow the
// reader, and no thread stops walking for want of room.
class WalkOutput {
    struct Chunk;
    struct Item;

public:
    struct Segment;

    struct Limits {
        std::size_t chunkSize = 32 * 1024; // a line and its CR LF must fit
        std::size_t chunkLimit = 512; // chunks in memory, all writers together
        std::size_t segmentLimit = 32 * 1024; // segments made and not yet read
    };

    struct Stats {
        std::size_t peakChunks = 0; // most chunks in use at once
        std::size_t peakSegments = 0; // most segments waiting at once
        std::uint64_t spilledBytes = 0; // written to the scratch file
    };

    // Lines that do not fit go to a file without a name in scratchDirectory.
    WalkOutput(Limits limits, std::string scratchDirectory);
    ~WalkOutput();
    WalkOutput(const WalkOutput&) = delete;
    WalkOutput& operator=(const WalkOutput&) = delete;

    // A segment written by owner: the first one made is where reading starts; the place of
    // each later one is marked with Writer::insert. Null, but never for the first, while
    // segmentLimit segments wait to be read; the room callback tells when there is room again.
    Segment* newSegment(int owner);

    // Makes the scratch file now and returns its number, or -1 when it cannot be made (then a
    // write that needs it fails with why), for writers with file tables of their own.
    int makeScratchNow()
    {
        m_scratch.makeNow();
        return m_scratch.descriptor();
    }

    // Called by the reader, without the output's lock, once a segment is read after newSegment
    // found no room.
    void setRoomCallback(std::function<void()> room) { m_room = std::move(room); }

    // The owner of the segment being read while it is still written, or -1.
    int readOwner() const { return m_readOwner.load(std::memory_order_relaxed); }

    // Reads every segment in order from the root segment and hands each run of whole lines (each
    // ended by CR LF) to sink; returns once the root segment and all in its places are read.
    // Throws what a writer failed with at its place, what abort() was given, IoError when the
    // scratch file fails, and JobKilled when the calling thread's job is killed while it waits.
    void read(const std::function<void(std::string_view lines)>& sink);

    // Ends the reading at once with failure (a writer's thread that failed outside its
    // segments). Callable from any thread; allocates nothing.
    void abort(std::exception_ptr failure) noexcept;

    Stats stats() const;

    // One thread's writing: into one segment at a time, through a chunk of its own.
    class Writer {
    public:
        explicit Writer(WalkOutput& output);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        // Starts writing into segment (the previous one closed).
        void start(Segment* segment);
        // Adds line and its CR LF. Throws IoError when the scratch file cannot be written.
        void appendLine(std::string_view line);
        // Marks the place of child's subtree after what was written so far.
        void insert(Segment* child);
        // Ends the segment with failure, thrown at this place by read(), or at once when the
        // lines before it cannot be handed over. Does not throw.
        void fail(std::exception_ptr failure);
        // Ends the segment.
        void close();

    private:
        void renew();
        void spill();
        void publish();
        void end(std::exception_ptr failure);

        WalkOutput& m_output;
        Segment* m_segment = nullptr;
        Chunk* m_chunk = nullptr; // from the pool; null while writing into m_spill
        std::unique_ptr<char[]> m_spill; // made the first time the pool is used up
        char* m_bytes = nullptr; // m_chunk's bytes or m_spill
        std::size_t m_published = 0; // bytes of m_bytes already in the segment
        std::size_t m_used = 0;
    };

private:
    // Under m_mutex:
    Chunk* takeChunk();
    void dropChunk(Chunk* chunk);
    void push(Segment* segment, const Item& item);
    void setRead(Segment* segment);

    const Limits m_limits;
    ScratchFile m_scratch;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_readable; // for the reader
    std::list<Segment> m_segments; // guarded by m_mutex, like everything in them
    std::vector<std::unique_ptr<Chunk>> m_chunks; // all ever made
    Chunk* m_free = nullptr; // a list through Chunk::nextFree, so that a drop never allocates
    std::size_t m_inUse = 0;
    bool m_refused = false; // newSegment found no room since the reader last made some
    Stats m_stats;
    const Segment* m_reading = nullptr;
    const Segment* m_waitingFor = nullptr; // the segment that the reader waits in
    std::atomic<int> m_readOwner { -1 };
    std::atomic<bool> m_aborted { false };
    std::exception_ptr m_failure; // set once, before m_aborted
    std::function<void()> m_room;
};

} // namespace tolm
