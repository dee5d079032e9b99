#include "WalkOutput.h"

#include "KillPoint.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tolm {

struct WalkOutput::Chunk {
    explicit Chunk(std::size_t size)
        : bytes(new char[size])
    { }
    std::unique_ptr<char[]> bytes;
    unsigned refs = 0; // its writer's, and one per run of it in a segment not yet read
    Chunk* nextFree = nullptr;
};

// A run of lines in a chunk (at offset) or in the scratch file (at offset there), or the place
// of another segment.
struct WalkOutput::Item {
    Chunk* chunk = nullptr;
    Segment* child = nullptr;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};

struct WalkOutput::Segment {
    explicit Segment(int writer)
        : owner(writer)
    { }
    int owner;
    bool closed = false;
    std::size_t head = 0; // items before it are read
    std::vector<Item> items;
    std::exception_ptr failure; // after the last item
    std::list<Segment>::iterator self;
};

WalkOutput::WalkOutput(Limits limits, std::string scratchDirectory)
    : m_limits(limits)
    , m_scratch(std::move(scratchDirectory))
{
    m_chunks.reserve(m_limits.chunkLimit);
}

WalkOutput::~WalkOutput() = default;

WalkOutput::Segment* WalkOutput::newSegment(int owner)
{
    std::lock_guard lock(m_mutex);
    if (!m_segments.empty() && m_segments.size() >= m_limits.segmentLimit) {
        m_refused = true;
        return nullptr;
    }
    Segment& segment = m_segments.emplace_back(owner);
    segment.self = std::prev(m_segments.end());
    m_stats.peakSegments = std::max(m_stats.peakSegments, m_segments.size());
    return &segment;
}

WalkOutput::Stats WalkOutput::stats() const
{
    std::lock_guard lock(m_mutex);
    Stats stats = m_stats;
    stats.spilledBytes = m_scratch.size();
    return stats;
}

void WalkOutput::push(Segment* segment, const Item& item)
{
    // Read items are dropped now and then, so that a long-lived segment does not grow with
    // everything that passed through it.
    if (segment->head > 64 && segment->head * 2 > segment->items.size()) {
        segment->items.erase(
            segment->items.begin(), segment->items.begin() + std::ptrdiff_t(segment->head));
        segment->head = 0;
    }
    segment->items.push_back(item);
    if (m_waitingFor == segment)
        m_readable.notify_one();
}

void WalkOutput::setRead(Segment* segment)
{
    m_reading = segment;
    m_readOwner.store(segment && !segment->closed ? segment->owner : -1, std::memory_order_relaxed);
}

WalkOutput::Chunk* WalkOutput::takeChunk()
{
    Chunk* chunk = m_free;
    if (chunk) {
        m_free = chunk->nextFree;
    } else if (m_chunks.size() < m_limits.chunkLimit) {
        chunk = m_chunks.emplace_back(std::make_unique<Chunk>(m_limits.chunkSize)).get();
    } else {
        return nullptr;
    }
    ++m_inUse;
    m_stats.peakChunks = std::max(m_stats.peakChunks, m_inUse);
    chunk->refs = 1;
    return chunk;
}

void WalkOutput::dropChunk(Chunk* chunk)
{
    if (--chunk->refs)
        return;
    chunk->nextFree = m_free;
    m_free = chunk;
    --m_inUse;
}

void WalkOutput::abort(std::exception_ptr failure) noexcept
{
    {
        std::lock_guard lock(m_mutex);
        if (m_aborted.load(std::memory_order_relaxed))
            return;
        m_failure = std::move(failure);
        m_aborted.store(true, std::memory_order_relaxed);
    }
    m_readable.notify_all();
}

void WalkOutput::read(const std::function<void(std::string_view lines)>& sink)
{
    std::vector<Segment*> outer; // the segments whose places the reader is in
    std::unique_ptr<char[]> spilled; // lines read back from the scratch file
    std::unique_lock lock(m_mutex);
    Segment* segment = &m_segments.front(); // the first made, erased only at the end
    setRead(segment);
    for (;;) {
        if (m_aborted.load(std::memory_order_relaxed))
            std::rethrow_exception(m_failure);
        if (segment->head < segment->items.size()) {
            const Item item = segment->items[segment->head++];
            if (item.child) {
                outer.push_back(segment);
                segment = item.child;
                setRead(segment);
            } else if (item.chunk) {
                lock.unlock();
                sink(std::string_view(item.chunk->bytes.get() + item.offset, item.length));
                lock.lock();
                dropChunk(item.chunk);
            } else {
                lock.unlock();
                if (!spilled)
                    spilled.reset(new char[m_limits.chunkSize]);
                m_scratch.read(item.offset, spilled.get(), item.length);
                sink(std::string_view(spilled.get(), item.length));
                lock.lock();
            }
            continue;
        }
        if (segment->closed) {
            if (segment->failure)
                std::rethrow_exception(segment->failure);
            m_segments.erase(segment->self);
            if (std::exchange(m_refused, false) && m_room) {
                lock.unlock();
                m_room();
                lock.lock();
            }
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
        m_readable.wait(lock, threadKillToken(), [&] {
            return segment->head < segment->items.size() || segment->closed
                || m_aborted.load(std::memory_order_relaxed);
        });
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
    m_segment = segment;
}

void WalkOutput::Writer::appendLine(std::string_view line)
{
    if (!m_bytes || m_used + line.size() + 2 > m_output.m_limits.chunkSize)
        renew();
    char* to = m_bytes + m_used;
    std::memcpy(to, line.data(), line.size());
    to[line.size()] = '\r';
    to[line.size() + 1] = '\n';
    m_used += line.size() + 2;
}

// Hands over what was written and goes on in a chunk of the pool, or in the spill buffer while
// the pool is used up.
void WalkOutput::Writer::renew()
{
    spill();
    std::unique_lock lock(m_output.m_mutex);
    if (m_chunk) {
        publish();
        m_output.dropChunk(m_chunk);
    }
    m_chunk = m_output.takeChunk();
    lock.unlock();
    m_published = m_used = 0;
    if (m_chunk) {
        m_bytes = m_chunk->bytes.get();
        return;
    }
    if (!m_spill)
        m_spill.reset(new char[m_output.m_limits.chunkSize]);
    m_bytes = m_spill.get();
}

// Outside the output's mutex: what the spill buffer holds goes to the scratch file, in the
// segment at its place.
void WalkOutput::Writer::spill()
{
    if (m_chunk || m_used == m_published)
        return;
    Item item;
    item.length = std::uint32_t(m_used - m_published);
    item.offset
        = m_output.m_scratch.append(std::string_view(m_bytes + m_published, m_used - m_published));
    m_published = m_used = 0;
    std::lock_guard lock(m_output.m_mutex);
    m_output.push(m_segment, item);
}

// Under the output's mutex: hands what was written in the chunk since the last time to the
// segment.
void WalkOutput::Writer::publish()
{
    if (!m_chunk || m_used == m_published)
        return;
    ++m_chunk->refs;
    Item item;
    item.chunk = m_chunk;
    item.offset = m_published;
    item.length = std::uint32_t(m_used - m_published);
    m_output.push(m_segment, item);
    m_published = m_used;
}

void WalkOutput::Writer::insert(Segment* child)
{
    spill();
    std::lock_guard lock(m_output.m_mutex);
    publish();
    Item item;
    item.child = child;
    m_output.push(m_segment, item);
}

void WalkOutput::Writer::fail(std::exception_ptr failure)
{
    try {
        end(failure);
    } catch (...) {
        m_output.abort(failure); // the lines before it could not be handed over
    }
}

void WalkOutput::Writer::close()
{
    end(nullptr);
}

void WalkOutput::Writer::end(std::exception_ptr failure)
{
    spill();
    std::lock_guard lock(m_output.m_mutex);
    publish();
    m_segment->failure = std::move(failure);
    m_segment->closed = true;
    if (m_output.m_reading == m_segment)
        m_output.m_readOwner.store(-1, std::memory_order_relaxed);
    if (m_output.m_waitingFor == m_segment)
        m_output.m_readable.notify_one();
    m_segment = nullptr;
}

} // namespace tolm
