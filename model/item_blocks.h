// The text of a model cut into blocks at line ends, each block turned into typed items by one
// thread, so that the reader walks the model's structure over bits and values alone.
//
// Line ends separate items whatever stands around them (no item runs over a line end), so a
// block that starts right after one lexes exactly as the whole text would from there on. A
// line too long for a block is cut after an item instead, found by lexing it from its start.
// Blocks are filled ahead of the reader from a bounded pool and reused: reading holds the
// model and a few blocks of the file, never the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/byte_source.h"
#include "model/items.h"
#include "threads/ordered_pipeline.h"
#include "threads/prefault.h"

namespace quorvel {

// Set in ItemBlock::kinds beside the kind bits when the item's separator ended a line.
inline constexpr std::uint8_t kEndsLine = 128;

inline constexpr std::size_t kBlockPadding = 8;

// Items between two kept offsets: the offset of any other item is found by cutting the few
// items after the one kept before it. The items are asked for their text only where the
// reader needs a name or a fault's text, and an offset for every item would cost as much
// memory as the item's kind and value together.
inline constexpr std::size_t kItemsPerMark = 64;

// One slice of the text and its typed items.
struct ItemBlock {
    // The bytes from text + start, followed by kBlockPadding line feeds that are not part of
    // them, so that scans stop there.
    std::unique_ptr<char[]> text;
    std::size_t capacity = 0;
    std::size_t start = 0;
    std::size_t size = 0;
    std::uint64_t endOffset = 0; // where in the whole text this block ends

    // The items, in order: their kinds (with kEndsLine) and values; and the offset from
    // text + start of every kItemsPerMark-th item.
    std::unique_ptr<std::uint8_t[]> kinds;
    std::unique_ptr<float[]> values;
    std::unique_ptr<std::uint32_t[]> marks;
    std::size_t count = 0;
    std::size_t itemCapacity = 0;
    std::size_t lineEnds = 0; // separators in this block that ended a line

    std::string_view Text() const noexcept { return {text.get() + start, size}; }
    // The offset of item `index` from text + start.
    std::size_t ItemOffset(std::size_t index) const noexcept;
    // The heap the block holds: its bytes and its items.
    std::size_t HeldBytes() const noexcept {
        return capacity + itemCapacity * (sizeof(std::uint8_t) + sizeof(float)) +
               (itemCapacity / kItemsPerMark + 1) * sizeof(std::uint32_t);
    }
};

// Types every item of the block's text.
void TypeItems(ItemBlock& block);

// The threads a read of size bytes uses when the caller leaves it open (threads 0): one for a
// small file, which a thread's start would only slow down; up to eight for a large one, as
// many as its blocks and the memory its blocks may hold allow.
unsigned ReadThreads(unsigned threads, std::uint64_t size) noexcept;

// The blocks handed between the threads of a read of `size` bytes at once (read ahead, typed,
// or waiting for the reader), and the most a read of `threads` threads ever makes: those, the
// reader's own and the producer's next. Blocks are reused, never more made.
std::size_t JobsInFlight(unsigned threads, std::uint64_t size) noexcept;
std::size_t BlocksHeld(unsigned threads, std::uint64_t size) noexcept;

// The blocks of a source, in order. With helper threads, a producer thread cuts the source at
// line ends, looking only at the few bytes where each block is to end, and the workers of an
// ordered pipeline read each block's bytes at its offset and type them ahead of the reader,
// which takes them in order; with none, Next does all of it itself. A line longer than a
// block leaves no place to cut by its position alone: from there on the producer reads the
// bytes in order and cuts such lines after an item, as Next does alone.
class BlockStream {
public:
    // blockBytes 0 takes the usual size.
    BlockStream(ByteSource& source, unsigned threads, std::size_t blockBytes, std::stop_token stop);
    ~BlockStream();
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    // The next block, or null at the end of the data, on a stop or after a read fault. The
    // block returned before goes back to the pool. A fault of a helper thread (no memory) is
    // thrown here, after the blocks before it.
    const ItemBlock* Next();

    // Fresh memory that the reader is about to fill, mapped by a helper thread ahead of it
    // when the stream has helpers at all.
    void Prefault(void* data, std::size_t bytes);

    bool Cancelled() const noexcept { return m_cancelled; }
    bool Failed() const noexcept { return m_source.Failed(); }
    std::uint64_t Size() const noexcept { return m_size; }
    std::size_t BlockBytes() const noexcept { return m_blockBytes; }

    // The blocks made so far, and what the blocks not in flight hold (all of them, once Next
    // has given null): for the bounds' tests.
    std::size_t BlocksMade();
    std::size_t HeldBytes();

private:
    enum class Cut { Block, Nothing, End };

    // A block on its way through the pipeline, or the fault that ended the cutting. A block
    // cut by its place alone still has its bytes to read: `bytes` from `from`.
    struct Job {
        std::unique_ptr<ItemBlock> block;
        std::exception_ptr fault;
        std::uint64_t from = 0;
        std::size_t bytes = 0;
    };

    std::size_t ReadChunk(ItemBlock& block, std::uint64_t chunk);
    Cut CutChunk(ItemBlock& block, std::size_t got);
    // The next block cut, or null at the end: read and cut on the calling thread.
    std::unique_ptr<ItemBlock> CutNext();
    // The first place at or after `from` where a block may start, looked for in the bytes
    // there alone, up to a block's length on; nothing when no line ends that near.
    std::optional<std::uint64_t> LineStartFrom(std::uint64_t from);
    // Goes on cutting block after block from `from`, which starts a line.
    void CutOnFrom(std::uint64_t from);
    void Fill(ItemBlock& block, std::uint64_t from, std::size_t bytes);
    void Produce(const std::stop_token& own);
    std::unique_ptr<ItemBlock> FreeBlock();
    void GiveBack(std::unique_ptr<ItemBlock> block);

    ByteSource& m_source;
    std::stop_token m_stop;
    const std::uint64_t m_size;
    const std::size_t m_blockBytes;
    std::size_t m_inFlight = 1;
    bool m_cancelled = false;
    std::unique_ptr<ItemBlock> m_current;

    // The cutting, block after block, on the producer's thread (or the reader's, alone).
    std::uint64_t m_nextChunk = 0;
    std::string m_carry; // the bytes after the last cut, which start the next block
    std::uint64_t m_offset = 0;
    bool m_cutEnd = false;

    // Blocks given back by the reader, for the producer to fill again: a bounded pool.
    std::mutex m_freeMutex;
    std::vector<std::unique_ptr<ItemBlock>> m_free;
    std::size_t m_made = 0;

    threads::Prefaulter m_prefaulter;
    std::unique_ptr<threads::OrderedPipeline<Job>> m_pipeline;
    std::jthread m_producer; // last, so that it stops before the rest goes
};

} // namespace quorvel
