// Where the reader's bytes come from: memory, or a file read at the offsets the reader's
// threads ask for.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "io/file_system.h"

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

// The bytes of a file, read where the blocks want them. Every thread reads through the one
// descriptor opened at the start, so that nothing reopens the path and finds another file
// there; Changed tells afterwards whether the file stayed the one that was opened.
class FileSource final : public ByteSource {
public:
    explicit FileSource(const std::string& path); // UTF-8

    // False when the file could not be opened, or is no regular file.
    bool IsOpen() const { return m_file.IsOpen(); }
    std::size_t ReadAt(std::uint64_t offset, char* target, std::size_t count) override;
    bool Failed() const override { return m_failed; }
    std::uint64_t Size() const override { return m_opened.size; }
    // True when the path names another file now, or the file's size or times are not those it
    // had when it was opened: rewritten, renamed over, truncated or grown meanwhile. Holds
    // after Close too.
    bool Changed() const;
    // Lets the file go, so that it can be replaced: Windows renames nothing over an open file.
    void Close() { m_file.Close(); }

private:
    std::filesystem::path m_path;
    file_system::File m_file;
    file_system::FileStamp m_opened;
    std::atomic<bool> m_failed{false};
};

} // namespace quorvel
