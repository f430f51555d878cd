#include "model/item_blocks.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#include "model/plain_number.h"
#include "threads/thread_count.h"

namespace quorvel {

namespace {

// A block small enough to stay in a core's cache beside its items, large enough that handing
// it between threads costs nothing worth counting.
constexpr std::size_t kBlockBytes = std::size_t{512} << 10;
// Below this a read uses one thread: starting more would cost more than they save.
constexpr std::uint64_t kThreadedFrom = std::uint64_t{4} << 20;
// Room before a chunk's bytes for the bytes after the last cut: a partial line, as a rule.
constexpr std::size_t kHeadroom = 4096;
// The least block helpers share: smaller ones would cost more in hand-offs than they type.
constexpr std::size_t kLeastSharedBlock = std::size_t{32} << 10;
constexpr std::size_t kLeastBlock = 4096;

// What the blocks of a read hold together stays within a tenth of the text: with the model
// itself at about 0.4 of its text, and the reader's own few vectors and strings beside it, the
// whole read then stays under half of it.
constexpr std::uint64_t kHeldShare = 10;
// The densest lines of a model's text are its face lines, of some 5 to 6 bytes an item with
// its separator. A block has room for items at 5 bytes each from the start, an item's kind
// and value being 5 bytes too, so it holds about twice its text, and grows while it holds
// items (its old arrays and the new ones at once) only for denser text than that.
constexpr std::size_t kDenseItemBytes = 5;

std::size_t DenseItems(std::size_t textBytes) {
    return textBytes / kDenseItemBytes + 256;
}

// What a block of `textBytes` holds, room for its items at their densest included, as
// ItemBlock::HeldBytes counts it.
std::uint64_t HeldFor(std::uint64_t textBytes) {
    const std::size_t items = DenseItems(static_cast<std::size_t>(textBytes));
    return kHeadroom + textBytes + kBlockPadding + items * (sizeof(std::uint8_t) + sizeof(float)) +
           (items / kItemsPerMark + 1) * sizeof(std::uint32_t);
}

std::uint64_t HeldBudget(std::uint64_t size) {
    return size / kHeldShare;
}

// The blocks that a read with `window` jobs in flight holds at most: those, the reader's own
// and the producer's next.
std::size_t HeldWith(std::size_t window) {
    return window + 2;
}

// Whether the budget of a read of `size` bytes holds the blocks of the wide window, twice
// `threads` in flight, at the least shared size.
bool WideWindowFits(unsigned threads, std::uint64_t size) {
    return HeldBudget(size) / HeldFor(kLeastSharedBlock) >= HeldWith(2 * std::size_t{threads});
}

// One thread holds one block, and a small text needs no block much larger than itself. With
// helpers, each block in flight holds its bytes and their items, so the blocks shrink with
// the text: all of them together stay within its budget, down to the least shared block.
std::size_t BlockBytesFor(std::uint64_t size, unsigned threads) {
    const std::uint64_t perBlock = HeldBudget(size) / BlocksHeld(threads, size);
    std::uint64_t share = perBlock / 2;
    while (share > 0 && HeldFor(share) > perBlock)
        share -= share / 64 + 1;
    if (threads <= 1)
        return static_cast<std::size_t>(
            std::clamp<std::uint64_t>(std::min(share, size + 1), kLeastBlock, kBlockBytes));
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(share, kLeastSharedBlock, kBlockBytes));
}

// New arrays of `capacity` items for the block, its items so far copied into them.
void ReserveItems(ItemBlock& block, std::size_t capacity) {
    auto kinds = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
    auto values = std::make_unique_for_overwrite<float[]>(capacity);
    auto marks = std::make_unique_for_overwrite<std::uint32_t[]>(capacity / kItemsPerMark + 1);
    std::copy_n(block.kinds.get(), block.count, kinds.get());
    std::copy_n(block.values.get(), block.count, values.get());
    std::copy_n(block.marks.get(), (block.count + kItemsPerMark - 1) / kItemsPerMark, marks.get());
    block.kinds = std::move(kinds);
    block.values = std::move(values);
    block.marks = std::move(marks);
    block.itemCapacity = capacity;
}

// Room for the items of a block of which `consumed` bytes have given `count` items: as many
// again for the rest of it at the same density, and a little over, so that a block grows once
// as a rule and holds little it does not use.
void GrowItems(ItemBlock& block, std::size_t consumed) {
    const std::size_t rest = block.size - std::min(consumed, block.size);
    const std::size_t density = consumed != 0 ? block.count * rest / consumed : DenseItems(block.size);
    ReserveItems(block, std::max(block.count + 256, block.count + density + density / 16));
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

static_assert(kBlockPadding >= kNumberPadding);

void TypeItems(ItemBlock& block) {
    const std::size_t dense = DenseItems(block.size);
    if (block.itemCapacity < dense) {
        // The arrays from the block's last text go first, holding nothing of this one.
        block.kinds.reset();
        block.values.reset();
        block.marks.reset();
        block.count = 0;
        ReserveItems(block, dense);
    }
    const char* const begin = block.text.get() + block.start;
    const char* const end = begin + block.size;
    const char* p = begin;
    std::size_t count = 0;
    std::size_t lineEnds = 0;
    while (p != end) {
        if (count == block.itemCapacity) {
            block.count = count;
            GrowItems(block, static_cast<std::size_t>(p - begin));
        }
        if (count % kItemsPerMark == 0)
            block.marks[count / kItemsPerMark] = static_cast<std::uint32_t>(p - begin);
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

std::size_t ItemBlock::ItemOffset(std::size_t index) const noexcept {
    const std::size_t mark = marks[index / kItemsPerMark];
    const std::string_view from = Text().substr(mark);
    ItemStream stream(from);
    Item item;
    for (std::size_t skip = index % kItemsPerMark; skip != 0; --skip)
        stream.Next(item);
    return mark + (from.size() - stream.Remaining());
}

std::size_t JobsInFlight(unsigned threads, std::uint64_t size) noexcept {
    // Twice the threads, where the budget holds that many blocks of the least shared size: a
    // worker that falls behind then holds up none of the others, which go on with the blocks
    // after its own while the reader waits for it. At the least, one more than the threads.
    return WideWindowFits(threads, size) ? 2 * std::size_t{threads} : std::size_t{threads} + 1;
}

std::size_t BlocksHeld(unsigned threads, std::uint64_t size) noexcept {
    return threads <= 1 ? 1 : HeldWith(JobsInFlight(threads, size));
}

unsigned ReadThreads(unsigned threads, std::uint64_t size) noexcept {
    if (threads != 0)
        return threads;
    if (size < kThreadedFrom)
        return 1;
    // As many as the text has blocks, and no more than its budget holds blocks of the least
    // shared size in the wide window: more threads in the narrow one read a small text
    // slower than fewer in the wide one (a 10 MB model on 8 threads took a fifth longer
    // than on 5), as each waits for the slowest of the few blocks in flight.
    unsigned most = threads::kMostThreads;
    while (most > 1 && !WideWindowFits(most, size))
        --most;
    return std::min(threads::ThreadsFor((size + kBlockBytes - 1) / kBlockBytes), most);
}

BlockStream::BlockStream(ByteSource& source, unsigned threads, std::size_t blockBytes, std::stop_token stop)
    : m_source(source), m_stop(std::move(stop)), m_size(source.Size()),
      m_blockBytes(blockBytes != 0 ? blockBytes : BlockBytesFor(m_size, std::max(1U, threads))) {
    threads = std::max(1U, threads);
    if (threads == 1)
        return;
    m_inFlight = JobsInFlight(threads, m_size);
    m_pipeline = std::make_unique<threads::OrderedPipeline<Job>>(threads - 1, [this](Job& job) {
        if (job.fault)
            std::rethrow_exception(job.fault);
        if (job.bytes != 0)
            Fill(*job.block, job.from, job.bytes);
        TypeItems(*job.block);
    });
    try {
        m_producer = std::jthread([this](std::stop_token own) { Produce(own); });
    } catch (const std::system_error&) {
        m_pipeline.reset(); // no thread to be had: Next does all of it itself
    }
}

BlockStream::~BlockStream() {
    if (m_pipeline)
        m_pipeline->Refuse(); // a producer waiting for room hears it
    if (m_producer.joinable()) {
        m_producer.request_stop();
        m_producer.join();
    }
}

std::unique_ptr<ItemBlock> BlockStream::FreeBlock() {
    const std::lock_guard lock(m_freeMutex);
    if (!m_free.empty()) {
        std::unique_ptr<ItemBlock> block = std::move(m_free.back());
        m_free.pop_back();
        return block;
    }
    ++m_made;
    return std::make_unique<ItemBlock>();
}

std::size_t BlockStream::BlocksMade() {
    const std::lock_guard lock(m_freeMutex);
    return m_made;
}

std::size_t BlockStream::HeldBytes() {
    const std::lock_guard lock(m_freeMutex);
    std::size_t bytes = m_current ? m_current->HeldBytes() : 0;
    for (const std::unique_ptr<ItemBlock>& block : m_free)
        bytes += block->HeldBytes();
    return bytes;
}

void BlockStream::GiveBack(std::unique_ptr<ItemBlock> block) {
    const std::lock_guard lock(m_freeMutex);
    m_free.push_back(std::move(block));
}

std::size_t BlockStream::ReadChunk(ItemBlock& block, std::uint64_t chunk) {
    const std::size_t needed = kHeadroom + m_blockBytes + kBlockPadding;
    if (block.capacity < needed) {
        block.text = std::make_unique_for_overwrite<char[]>(needed);
        block.capacity = needed;
    }
    return m_source.ReadAt(chunk * m_blockBytes, block.text.get() + kHeadroom, m_blockBytes);
}

BlockStream::Cut BlockStream::CutChunk(ItemBlock& block, std::size_t got) {
    if (m_cutEnd)
        return Cut::End;
    const bool atEnd = got < m_blockBytes || m_source.Failed();
    const std::size_t carried = m_carry.size();
    if (carried <= kHeadroom) {
        block.start = kHeadroom - carried;
    } else {
        // A line, or an item, longer than the headroom: a buffer of its own.
        if (carried > std::numeric_limits<std::uint32_t>::max() / 2)
            throw std::bad_alloc(); // an item of gigabytes: no offset of a block could hold it
        const std::size_t capacity = carried + got + kBlockPadding;
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        std::copy_n(block.text.get() + kHeadroom, got, grown.get() + carried);
        block.text = std::move(grown);
        block.capacity = capacity;
        block.start = 0;
    }
    std::copy(m_carry.begin(), m_carry.end(), block.text.get() + block.start);
    block.size = carried + got;
    const std::size_t cut = atEnd ? block.size : CutPoint(block.Text());
    m_carry.assign(block.Text().substr(cut));
    m_cutEnd = atEnd;
    block.size = cut;
    if (cut == 0)
        return atEnd ? Cut::End : Cut::Nothing; // not one whole item yet: all of it waits for more
    std::fill_n(block.text.get() + block.start + block.size, kBlockPadding, '\n');
    m_offset += block.size;
    block.endOffset = m_offset;
    return Cut::Block;
}

std::unique_ptr<ItemBlock> BlockStream::CutNext() {
    std::unique_ptr<ItemBlock> block = FreeBlock();
    for (;;) {
        const std::size_t got = ReadChunk(*block, m_nextChunk++);
        const Cut cut = CutChunk(*block, got);
        if (cut == Cut::End) {
            GiveBack(std::move(block));
            return nullptr;
        }
        if (cut == Cut::Block)
            return block;
    }
}

std::optional<std::uint64_t> BlockStream::LineStartFrom(std::uint64_t from) {
    // The byte before `from` is looked at too: a line end there makes `from` itself a start.
    // One byte more than searched tells whether a CR is followed by its LF.
    std::uint64_t at = from - 1;
    std::size_t window = std::min<std::size_t>(256, m_blockBytes);
    std::vector<char> bytes;
    for (;;) {
        bytes.resize(window + 1);
        const std::size_t got = m_source.ReadAt(at, bytes.data(), bytes.size());
        const std::size_t searched = std::min(got, window);
        for (std::size_t i = 0; i < searched; ++i) {
            const char c = bytes[i];
            if (c == '\n' || (c == '\r' && (i + 1 == got || bytes[i + 1] != '\n')))
                return at + i + 1;
        }
        if (got <= window)
            return std::min(at + got, m_size); // the data ends first: the last block takes the rest
        at += window;
        if (at - from >= m_blockBytes)
            return std::nullopt;
        window = std::min<std::size_t>(window * 8, m_blockBytes);
    }
}

void BlockStream::CutOnFrom(std::uint64_t from) {
    // The bytes up to the next chunk of the fixed grid are carried into it, as they would
    // have been had every block before been cut in order.
    m_nextChunk = (from + m_blockBytes - 1) / m_blockBytes;
    m_offset = from;
    m_carry.resize(static_cast<std::size_t>(m_nextChunk * m_blockBytes - from));
    m_carry.resize(m_source.ReadAt(from, m_carry.data(), m_carry.size()));
}

void BlockStream::Fill(ItemBlock& block, std::uint64_t from, std::size_t bytes) {
    const std::size_t needed = bytes + kBlockPadding;
    if (block.capacity < needed) {
        block.text = std::make_unique_for_overwrite<char[]>(needed);
        block.capacity = needed;
    }
    block.start = 0;
    // Short only when the file shrank meanwhile, which the reader's caller finds and says.
    block.size = m_source.ReadAt(from, block.text.get(), bytes);
    std::fill_n(block.text.get() + block.size, kBlockPadding, '\n');
}

void BlockStream::Produce(const std::stop_token& own) {
    // The producer. While every block can end at a line end found near its nominal end, the
    // cutting needs nothing but those few bytes, and the workers read the rest at the blocks'
    // offsets. After a line longer than that, it reads and cuts in order, as only it can then
    // (each block starts with what the one before left over).
    std::uint64_t start = 0;
    bool inOrder = false;
    for (;;) {
        if (own.stop_requested() || m_stop.stop_requested())
            break;
        Job job;
        try {
            if (!inOrder) {
                // Blocks end near the chunk edges of the in-order cutting, whichever way a
                // block is cut.
                const std::uint64_t nominal = (start / m_blockBytes + 1) * m_blockBytes;
                const std::optional<std::uint64_t> end =
                    nominal >= m_size ? std::optional<std::uint64_t>(m_size) : LineStartFrom(nominal);
                if (end && *end <= start)
                    break; // the data is read to its end
                if (end) {
                    job.block = FreeBlock();
                    job.from = start;
                    job.bytes = static_cast<std::size_t>(*end - start);
                    job.block->endOffset = *end;
                    start = *end;
                } else {
                    inOrder = true;
                    CutOnFrom(start);
                }
            }
            if (inOrder) {
                job.block = CutNext();
                if (!job.block)
                    break;
            }
        } catch (...) {
            job.fault = std::current_exception(); // thrown to the reader after the blocks before
        }
        const bool faulted = job.fault != nullptr;
        if (!m_pipeline->Push(std::move(job), m_inFlight) || faulted)
            break;
    }
    m_pipeline->Close();
}

void BlockStream::Prefault(void* data, std::size_t bytes) {
    if (m_pipeline)
        m_prefaulter.Ask(data, bytes);
}

const ItemBlock* BlockStream::Next() {
    if (m_current)
        GiveBack(std::move(m_current));
    if (m_stop.stop_requested()) {
        m_cancelled = true;
        return nullptr;
    }
    if (!m_pipeline) {
        m_current = CutNext();
        if (m_current)
            TypeItems(*m_current);
        return m_current.get();
    }
    std::optional<Job> job = m_pipeline->PopHelping(m_stop);
    if (!job) {
        m_cancelled = m_stop.stop_requested();
        return nullptr;
    }
    m_current = std::move(job->block);
    return m_current.get();
}

} // namespace quorvel
