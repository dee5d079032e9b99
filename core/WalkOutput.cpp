/*
 * Passes lines from several writers to one reader through segments, which are queues of items
 * under one mutex. A writer fills its chunk without the mutex and takes it only to publish a run
 * of bytes, mark a child segment, change chunks or end. The reader empties a segment from the
 * front, goes down into a child where it meets one and then returns to the rest of the parent. A
 * chunk goes back to the pool when its writer and every run in it have let go. The root segment
 * must exist before read() starts.
 */
#include "WalkOutput.h"

#include "KillPoint.h"

#include <cstring>

namespace tolm {

struct WalkOutput::Chunk {
    explicit Chunk(std::size_t size)
        : bytes(new char[size])
    { }
    std::unique_ptr<char[]> bytes;
    unsigned refs = 0; // its writer's, and one per run of it in a segment not yet read
};

// A run of lines in a chunk, the place of another segment, or the failure that ended a segment.
struct WalkOutput::Item {
    // An item has one of chunk, child and failure set; read() tests child and failure first and
    // takes the rest for lines.
    Chunk* chunk = nullptr;
    std::size_t begin = 0;
    std::size_t end = 0;
    Segment* child = nullptr;
    std::exception_ptr failure;
};

struct WalkOutput::Segment {
    explicit Segment(int writer)
        : owner(writer)
    { }
    int owner;
    bool closed = false;
    std::deque<Item> items;
    // Lets read() erase the segment without a search; a list keeps it valid while other segments
    // come and go.
    std::list<Segment>::iterator self;
};

WalkOutput::WalkOutput(std::size_t chunkSize, std::size_t chunkLimit)
    : m_chunkSize(chunkSize)
    , m_chunkLimit(chunkLimit)
{ }

WalkOutput::~WalkOutput() = default;

WalkOutput::Segment* WalkOutput::newSegment(int owner)
{
    std::lock_guard lock(m_mutex);
    Segment& segment = m_segments.emplace_back(owner);
    segment.self = std::prev(m_segments.end());
    return &segment;
}

void WalkOutput::push(Segment* segment, Item item)
{
    segment->items.push_back(std::move(item));
    if (m_waitingFor == segment)
        m_readable.notify_one();
}

void WalkOutput::setRead(Segment* segment)
{
    m_reading = segment;
    m_readOwner.store(segment && !segment->closed ? segment->owner : -1, std::memory_order_relaxed);
    if (m_spaceWaiters)
        m_space.notify_all(); // its writer may be waiting for a chunk
}

WalkOutput::Chunk* WalkOutput::takeChunk(std::unique_lock<std::mutex>& lock, const Segment* writing)
{
    // The segment being read always gets one: its lines are what frees the others.
    while (m_inUse >= m_chunkLimit && m_reading != writing) {
        ++m_spaceWaiters;
        // A kill ends this wait too, even with the condition still false.
        m_space.wait(lock, threadKillToken(),
            [&] { return m_inUse < m_chunkLimit || m_reading == writing; });
        --m_spaceWaiters;
        if (killRequested())
            throw JobKilled {};
    }
    Chunk* chunk;
    if (m_free.empty()) {
        chunk = m_chunks.emplace_back(std::make_unique<Chunk>(m_chunkSize)).get();
    } else {
        chunk = m_free.back();
        m_free.pop_back();
    }
    // This can pass the limit: with a limit of 4 and 4 in use, the segment being read takes a
    // fifth, and other writers then wait until two are back.
    ++m_inUse;
    chunk->refs = 1;
    return chunk;
}

void WalkOutput::dropChunk(Chunk* chunk)
{
    if (--chunk->refs)
        return;
    m_free.push_back(chunk);
    --m_inUse;
    if (m_spaceWaiters)
        m_space.notify_one();
}

void WalkOutput::read(const std::function<void(std::string_view lines)>& sink)
{
    std::vector<Segment*> outer; // the segments whose places the reader is in
    std::unique_lock lock(m_mutex);
    Segment* segment = &m_segments.front(); // the first made, erased only at the end
    setRead(segment);
    for (;;) {
        if (!segment->items.empty()) {
            // Taken out while the mutex is held, since the writer may push to the same queue
            // during the sink call.
            Item item = std::move(segment->items.front());
            segment->items.pop_front();
            if (item.child) {
                outer.push_back(segment);
                segment = item.child;
                setRead(segment);
            } else if (item.failure) {
                std::rethrow_exception(item.failure);
            } else {
                lock.unlock();
                // Without the mutex, so that writers go on meanwhile. The item's reference keeps
                // the chunk out of the pool, and its writer only adds bytes past end.
                sink(std::string_view(item.chunk->bytes.get() + item.begin, item.end - item.begin));
                lock.lock();
                dropChunk(item.chunk);
            }
            continue;
        }
        // Tested only when no items are left, so everything pushed before the close is still read.
        if (segment->closed) {
            m_segments.erase(segment->self);
            if (outer.empty()) {
                setRead(nullptr);
                return;
            }
            segment = outer.back();
            outer.pop_back();
            setRead(segment);
            continue;
        }
        m_waitingFor = segment;
        m_readable.wait(
            lock, threadKillToken(), [&] { return !segment->items.empty() || segment->closed; });
        m_waitingFor = nullptr;
        if (killRequested())
            throw JobKilled {};
    }
}

WalkOutput::Writer::Writer(WalkOutput& output)
    : m_output(output)
{ }

WalkOutput::Writer::~Writer()
{
    if (!m_chunk)
        return;
    std::lock_guard lock(m_output.m_mutex);
    m_output.dropChunk(m_chunk);
}

void WalkOutput::Writer::start(Segment* segment)
{
    // The chunk of the previous segment goes on being filled: end() has published all its bytes,
    // and each run names its own range.
    m_segment = segment;
}

void WalkOutput::Writer::appendLine(std::string_view line)
{
    // CR LF counts too: in a chunk of 100 bytes with 95 used, a line of 4 would reach 101 and goes
    // to a new one. A line and its 2 bytes must fit an empty chunk.
    if (!m_chunk || m_used + line.size() + 2 > m_output.m_chunkSize) {
        std::unique_lock lock(m_output.m_mutex);
        if (m_chunk) {
            publish();
            m_output.dropChunk(m_chunk);
            // Cleared before takeChunk(), which can throw JobKilled; otherwise the destructor
            // would drop the same chunk again.
            m_chunk = nullptr;
            m_published = m_used = 0;
        }
        m_chunk = m_output.takeChunk(lock, m_segment);
    }
    char* to = m_chunk->bytes.get() + m_used;
    std::memcpy(to, line.data(), line.size());
    to[line.size()] = '\r';
    to[line.size() + 1] = '\n';
    m_used += line.size() + 2;
}

// Under the output's mutex: hands what was written since the last time to the segment.
void WalkOutput::Writer::publish()
{
    if (m_used == m_published)
        return;
    ++m_chunk->refs;
    Item item;
    item.chunk = m_chunk;
    item.begin = m_published;
    item.end = m_used;
    m_output.push(m_segment, std::move(item));
    m_published = m_used;
}

void WalkOutput::Writer::insert(Segment* child)
{
    std::lock_guard lock(m_output.m_mutex);
    // Comes first, so that lines written before the subtree are also read before it.
    publish();
    Item item;
    item.child = child;
    m_output.push(m_segment, std::move(item));
}

void WalkOutput::Writer::fail(std::exception_ptr failure)
{
    end(std::move(failure));
}

void WalkOutput::Writer::close()
{
    end(nullptr);
}

void WalkOutput::Writer::end(std::exception_ptr failure)
{
    std::lock_guard lock(m_output.m_mutex);
    publish();
    if (failure) {
        Item item;
        item.failure = std::move(failure);
        m_output.push(m_segment, std::move(item));
    }
    m_segment->closed = true;
    if (m_output.m_reading == m_segment)
        m_output.m_readOwner.store(-1, std::memory_order_relaxed);
    // A segment that ends with nothing to publish pushes no item, so the close itself has to wake
    // the reader.
    if (m_output.m_waitingFor == m_segment)
        m_output.m_readable.notify_one();
    m_segment = nullptr;
}

} // namespace tolm
