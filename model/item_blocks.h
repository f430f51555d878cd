// The text of a model cut into blocks at line ends, each block turned into typed items by one
// thread, so that the reader walks the model's structure over bits and values alone.
//
// Line ends separate items whatever stands around them (no item runs over a line end), so a
// block that starts right after one lexes exactly as the whole text would from there on. A
// line too long for a block is cut after an item instead, found by lexing it from its start.
// Blocks are filled ahead of the reader in a bounded pool and reused: reading holds the
// model and a few blocks of the file, never the whole file.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "io/byte_source.h"
#include "model/items.h"

namespace quorvel {

// Set in ItemBlock::kinds beside the kind bits when the item's separator ended a line.
inline constexpr std::uint8_t kEndsLine = 128;

inline constexpr std::size_t kBlockPadding = 8;

// One slice of the text and its typed items.
struct ItemBlock {
    // The bytes from text + start, followed by kBlockPadding line feeds that are not part of
    // them, so that scans stop there.
    std::unique_ptr<char[]> text;
    std::size_t capacity = 0;
    std::size_t start = 0;
    std::size_t size = 0;
    std::uint64_t endOffset = 0; // where in the whole text this block ends

    // The items, in order: their kinds (with kEndsLine), values and offsets from text + start.
    std::unique_ptr<std::uint8_t[]> kinds;
    std::unique_ptr<float[]> values;
    std::unique_ptr<std::uint32_t[]> offsets;
    std::size_t count = 0;
    std::size_t itemCapacity = 0;
    std::size_t lineEnds = 0; // separators in this block that ended a line

    std::string_view Text() const noexcept { return {text.get() + start, size}; }
};

// Types every item of the block's text.
void TypeItems(ItemBlock& block);

// The threads a read of size bytes uses when the caller leaves it open (threads 0): one for a
// small file, which a thread's start would only slow down; up to eight for a large one.
unsigned ReadThreads(unsigned threads, std::uint64_t size) noexcept;

// The blocks of a source, in order. With helper threads (threads - 1 of them) each reads a
// chunk of the source at its own offset, takes its turn to cut it (the bytes after the last
// cut come first), and types it ahead of the reader; with none, Next does all of it itself.
class BlockStream {
public:
    // blockBytes 0 takes the usual size.
    BlockStream(ByteSource& source, unsigned threads, std::size_t blockBytes, std::stop_token stop);
    ~BlockStream();
    BlockStream(const BlockStream&) = delete;
    BlockStream& operator=(const BlockStream&) = delete;

    // The next block, or null at the end of the data, on a stop or after a read fault. The
    // block returned before goes back to the pool. A fault of a helper thread (no memory) is
    // thrown here.
    const ItemBlock* Next();

    bool Cancelled() const noexcept { return m_cancelled; }
    bool Failed() const noexcept { return m_source.Failed(); }
    std::uint64_t Size() const noexcept { return m_size; }

private:
    enum class Cut { Block, Nothing, End };

    std::size_t ReadChunk(ItemBlock& block, std::uint64_t chunk);
    Cut CutChunk(ItemBlock& block, std::size_t got);
    void Work();

    ByteSource& m_source;
    std::stop_token m_stop;
    const std::uint64_t m_size;
    const std::size_t m_blockBytes;

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::vector<std::unique_ptr<ItemBlock>> m_pool;
    std::vector<ItemBlock*> m_free;
    std::map<std::uint64_t, ItemBlock*> m_ready; // typed blocks by their place in the text
    ItemBlock* m_current = nullptr;
    std::uint64_t m_nextChunk = 0;
    std::uint64_t m_nextCut = 0;
    std::uint64_t m_nextWalk = 0;
    bool m_sourceDone = false; // every block has been cut; m_nextCut is their number
    bool m_stopping = false;
    bool m_cancelled = false;
    std::exception_ptr m_fault;

    // The cutting, chunk after chunk.
    std::mutex m_cutMutex;
    std::condition_variable m_turn;
    std::uint64_t m_cutTurn = 0; // the chunk to be cut next
    std::string m_carry;         // the bytes after the last cut, which start the next block
    std::uint64_t m_offset = 0;
    std::uint64_t m_cutPlaces = 0;
    bool m_cutEnd = false;
    std::exception_ptr m_cutFault; // what ended the cutting, if not the end of the data

    std::vector<std::jthread> m_helpers; // last, so that they stop before the rest goes
};

} // namespace quorvel
