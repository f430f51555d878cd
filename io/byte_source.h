// Where the reader's bytes come from: memory, or a file read at the offsets the reader's
// threads ask for.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace quorvel {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies up to count bytes from offset into target; fewer only at the end of the data or
    // on a fault. Several threads may read at once.
    virtual std::size_t ReadAt(std::uint64_t offset, char* target, std::size_t count) = 0;
    // True once a read has failed.
    virtual bool Failed() const = 0;
    // The size of the whole data as far as it is known at the start.
    virtual std::uint64_t Size() const = 0;
};

// Bytes already in memory.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) noexcept : m_bytes(bytes) {}
    std::size_t ReadAt(std::uint64_t offset, char* target, std::size_t count) override;
    bool Failed() const override { return false; }
    std::uint64_t Size() const override { return m_bytes.size(); }

private:
    std::string_view m_bytes;
};

// The bytes of a file, read where the blocks want them, each thread through a stream of its
// own (streams are kept for the next read).
class FileSource final : public ByteSource {
public:
    FileSource(std::filesystem::path path, std::unique_ptr<std::ifstream> first, std::uint64_t size);

    std::size_t ReadAt(std::uint64_t offset, char* target, std::size_t count) override;
    bool Failed() const override { return m_failed; }
    std::uint64_t Size() const override { return m_size; }

private:
    std::unique_ptr<std::ifstream> TakeStream();

    std::filesystem::path m_path;
    std::uint64_t m_size;
    std::atomic<bool> m_failed{false};
    std::mutex m_mutex;
    std::vector<std::unique_ptr<std::ifstream>> m_streams;
};

} // namespace quorvel
