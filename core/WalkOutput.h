#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace tolm {

// The lines of a walk on several threads, put back in the order of the walk on one. Each thread
// writes the lines of the subtree it walks into a segment of its own; where a subtree was taken
// over by another thread, its segment's place is marked, so that the segments form a tree whose
// depth-first reading is the list. One reader reads it while the writers write, waiting where
// they have not got to yet. The lines wait in chunks of a pool that is bounded: a writer whose
// lines are not the ones being read waits when the pool is used up.
class WalkOutput {
    struct Chunk;
    struct Item;

public:
    struct Segment;

    // Chunks of chunkSize bytes, at most chunkLimit of them in use except by the segment that
    // is being read.
    WalkOutput(std::size_t chunkSize, std::size_t chunkLimit);
    ~WalkOutput();
    WalkOutput(const WalkOutput&) = delete;
    WalkOutput& operator=(const WalkOutput&) = delete;

    // A segment written by owner: the first one made is where reading starts; the place of
    // each later one is marked with Writer::insert.
    Segment* newSegment(int owner);

    // The owner of the segment being read while it is still written, or -1.
    int readOwner() const { return m_readOwner.load(std::memory_order_relaxed); }

    // Reads every segment in order from the root segment and hands each run of whole lines (each
    // ended by CR LF) to sink; returns once the root segment and all in its places are read.
    // Throws what a writer failed with at its place, and JobKilled when the calling thread's job
    // is killed while it waits.
    void read(const std::function<void(std::string_view lines)>& sink);

    // One thread's writing: into one segment at a time, through a chunk of its own.
    class Writer {
    public:
        explicit Writer(WalkOutput& output);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        // Starts writing into segment (the previous one closed).
        void start(Segment* segment);
        // Adds line and its CR LF. Waits while the pool is used up and this segment is not
        // being read; throws JobKilled when the thread's job is killed meanwhile.
        void appendLine(std::string_view line);
        // Marks the place of child's subtree after what was written so far.
        void insert(Segment* child);
        // Ends the segment with failure, thrown at this place by read().
        void fail(std::exception_ptr failure);
        // Ends the segment.
        void close();

    private:
        void publish();
        void end(std::exception_ptr failure);

        WalkOutput& m_output;
        Segment* m_segment = nullptr;
        Chunk* m_chunk = nullptr;
        std::size_t m_published = 0; // bytes of m_chunk already in the segment
        std::size_t m_used = 0;
    };

private:
    // Under m_mutex:
    Chunk* takeChunk(std::unique_lock<std::mutex>& lock, const Segment* writing);
    void dropChunk(Chunk* chunk);
    void push(Segment* segment, Item item);
    void setRead(Segment* segment);

    const std::size_t m_chunkSize;
    const std::size_t m_chunkLimit;
    std::mutex m_mutex;
    std::condition_variable_any m_readable; // for the reader
    std::condition_variable_any m_space; // for writers waiting for a chunk
    std::list<Segment> m_segments; // guarded by m_mutex, like everything in them
    std::vector<std::unique_ptr<Chunk>> m_chunks; // all ever made
    std::vector<Chunk*> m_free;
    std::size_t m_inUse = 0;
    unsigned m_spaceWaiters = 0;
    const Segment* m_reading = nullptr;
    const Segment* m_waitingFor = nullptr; // the segment that the reader waits in
    std::atomic<int> m_readOwner { -1 };
};

} // namespace tolm
