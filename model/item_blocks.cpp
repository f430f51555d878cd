#include "model/item_blocks.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "model/plain_number.h"

namespace quorvel {

namespace {

// A block small enough to stay in a core's cache beside its items, large enough that handing
// it between threads costs nothing worth counting.
constexpr std::size_t kBlockBytes = std::size_t{512} << 10;
// Below this a read uses one thread: starting more would cost more than they save.
constexpr std::uint64_t kThreadedFrom = std::uint64_t{4} << 20;
constexpr unsigned kMostThreads = 8;

void GrowText(ItemBlock& block, std::size_t capacity) {
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    std::copy_n(block.text.get(), block.size, grown.get());
    block.text = std::move(grown);
    block.capacity = capacity;
}

void GrowItems(ItemBlock& block) {
    const std::size_t capacity = std::max<std::size_t>(1024, block.itemCapacity * 2);
    auto kinds = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    auto values = std::make_unique_for_overwrite<float[]>(capacity);
    auto offsets = std::make_unique_for_overwrite<std::uint32_t[]>(capacity);
    std::copy_n(block.kinds.get(), block.count, kinds.get());
    std::copy_n(block.values.get(), block.count, values.get());
    std::copy_n(block.offsets.get(), block.count, offsets.get());
    block.kinds = std::move(kinds);
    block.values = std::move(values);
    block.offsets = std::move(offsets);
    block.itemCapacity = capacity;
}

// Where a block may end: right after the last line end, but never between the CR and LF of
// one, which a later read could complete. For a line longer than the bytes at hand, right
// after the last item whose separator is among them. 0 when there is no such place yet.
std::size_t CutPoint(std::string_view bytes) {
    std::size_t last = bytes.size();
    if (last != 0 && bytes[last - 1] == '\r')
        --last;
    const std::size_t lineEnd = bytes.substr(0, last).find_last_of("\r\n");
    if (lineEnd != std::string_view::npos)
        return lineEnd + 1;
    std::size_t cut = 0;
    ItemStream items(bytes);
    Item item;
    // An item followed by more bytes has met its separator; the last one may go on.
    while (items.Next(item) && items.Remaining() != 0)
        cut = bytes.size() - items.Remaining();
    return cut;
}

} // namespace

std::size_t MemorySource::Read(char* target, std::size_t count) {
    const std::size_t taken = std::min(count, m_bytes.size());
    std::copy_n(m_bytes.data(), taken, target);
    m_bytes.remove_prefix(taken);
    return taken;
}

static_assert(kBlockPadding >= kNumberPadding);

void TypeItems(ItemBlock& block) {
    const char* const begin = block.text.get();
    const char* const end = begin + block.size;
    const char* p = begin;
    std::size_t count = 0;
    std::size_t lineEnds = 0;
    while (p != end) {
        if (count == block.itemCapacity) {
            block.count = count;
            GrowItems(block);
        }
        block.offsets[count] = static_cast<std::uint32_t>(p - begin);
        TypedItem item;
        std::uint8_t kinds = 0;
        if (TakePlainNumber(p, end, item)) {
            // p is on the separator, or at the end.
            kinds = item.kinds;
            if (p != end) {
                if (*p == ',') {
                    ++p;
                } else {
                    p += *p == '\r' && p + 1 != end && p[1] == '\n' ? 2 : 1;
                    kinds |= kEndsLine;
                    ++lineEnds;
                }
            }
        } else {
            ItemStream stream(std::string_view(p, static_cast<std::size_t>(end - p)));
            Item general;
            stream.Next(general);
            item = Classify(general);
            kinds = item.kinds;
            p = end - stream.Remaining();
            // The last byte taken is the separator, or a byte of an item that ran to the end
            // (which holds no line end).
            if (detail::IsLineEnd(p[-1])) {
                kinds |= kEndsLine;
                ++lineEnds;
            }
        }
        block.kinds[count] = kinds;
        block.values[count] = item.value;
        ++count;
    }
    block.count = count;
    block.lineEnds = lineEnds;
}

unsigned ReadThreads(unsigned threads, std::uint64_t size) noexcept {
    if (threads != 0)
        return threads;
    if (size < kThreadedFrom)
        return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1U, kMostThreads);
}

BlockStream::BlockStream(ByteSource& source, unsigned threads, std::size_t blockBytes, std::stop_token stop)
    : m_source(source), m_stop(std::move(stop)), m_size(source.Size()),
      // A small text needs no block much larger than itself.
      m_blockBytes(blockBytes != 0
                       ? blockBytes
                       : static_cast<std::size_t>(std::clamp<std::uint64_t>(m_size + 1, 4096, kBlockBytes))) {
    threads = std::max(1U, threads);
    const std::size_t blocks = threads == 1 ? 1 : 2 * std::size_t{threads};
    for (std::size_t i = 0; i < blocks; ++i) {
        m_pool.push_back(std::make_unique<ItemBlock>());
        m_free.push_back(m_pool.back().get());
    }
    for (unsigned i = 1; i < threads; ++i) {
        try {
            m_helpers.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break; // fewer threads then, or none: Next types the blocks itself
        }
    }
}

BlockStream::~BlockStream() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_helpers.clear();
}

bool BlockStream::Fill(ItemBlock& block) {
    if (m_cutEnd)
        return false;
    block.size = 0;
    if (block.capacity < m_carry.size() + m_blockBytes + kBlockPadding)
        GrowText(block, m_carry.size() + m_blockBytes + kBlockPadding);
    std::copy(m_carry.begin(), m_carry.end(), block.text.get());
    block.size = m_carry.size();
    for (;;) {
        const std::size_t wanted = block.capacity - kBlockPadding - block.size;
        const std::size_t got = m_source.Read(block.text.get() + block.size, wanted);
        block.size += got;
        const bool atEnd = got < wanted;
        const std::size_t cut = atEnd ? block.size : CutPoint(block.Text());
        if (cut != 0 || atEnd) {
            m_carry.assign(block.text.get() + cut, block.size - cut);
            block.size = cut;
            m_cutEnd = atEnd;
            break;
        }
        // Not one whole item yet: a longer block.
        if (block.capacity > std::numeric_limits<std::uint32_t>::max() / 2)
            throw std::bad_alloc(); // an item of gigabytes: no offset of a block could hold it
        GrowText(block, block.capacity * 2);
    }
    if (block.size == 0)
        return false;
    std::fill_n(block.text.get() + block.size, kBlockPadding, '\n');
    m_offset += block.size;
    block.endOffset = m_offset;
    return true;
}

void BlockStream::Work() {
    for (;;) {
        ItemBlock* block = nullptr;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stopping || m_sourceDone || !m_free.empty(); });
            if (m_stopping || m_sourceDone)
                return;
            block = m_free.back();
            m_free.pop_back();
        }
        // Cutting follows the text, one block after the other; typing them does not.
        bool filled = false;
        bool ended = false;
        std::uint64_t place = 0;
        std::uint64_t places = 0;
        std::exception_ptr fault;
        {
            const std::lock_guard cut(m_cutMutex);
            try {
                filled = Fill(*block);
            } catch (...) {
                fault = std::current_exception();
                m_cutEnd = true;
            }
            place = m_cutPlaces;
            m_cutPlaces += filled ? 1 : 0;
            places = m_cutPlaces;
            ended = m_cutEnd;
        }
        if (ended) {
            const std::lock_guard lock(m_mutex);
            m_sourceDone = true;
            m_nextCut = places;
            if (fault)
                m_fault = fault;
            if (!filled)
                m_free.push_back(block);
        }
        if (ended)
            m_changed.notify_all();
        if (!filled)
            return;
        try {
            TypeItems(*block);
        } catch (...) {
            fault = std::current_exception();
        }
        {
            const std::lock_guard lock(m_mutex);
            if (fault)
                m_fault = fault;
            else
                m_ready.emplace(place, block);
        }
        m_changed.notify_all();
        if (fault)
            return;
    }
}

const ItemBlock* BlockStream::Next() {
    std::unique_lock lock(m_mutex);
    if (m_current != nullptr) {
        m_free.push_back(m_current);
        m_current = nullptr;
        m_changed.notify_all();
    }
    if (m_stop.stop_requested()) {
        m_cancelled = true;
        return nullptr;
    }
    if (m_helpers.empty()) {
        ItemBlock* block = m_free.back();
        const std::lock_guard cut(m_cutMutex);
        if (!Fill(*block))
            return nullptr;
        TypeItems(*block);
        m_free.pop_back();
        m_current = block;
        return block;
    }
    const bool ready = m_changed.wait(lock, m_stop, [this] {
        return m_fault || m_ready.contains(m_nextWalk) || (m_sourceDone && m_nextWalk == m_nextCut);
    });
    if (!ready) {
        m_cancelled = true;
        return nullptr;
    }
    if (const auto found = m_ready.find(m_nextWalk); found != m_ready.end()) {
        m_current = found->second;
        m_ready.erase(found);
        ++m_nextWalk;
        return m_current;
    }
    if (m_fault)
        std::rethrow_exception(m_fault);
    return nullptr;
}

} // namespace quorvel
