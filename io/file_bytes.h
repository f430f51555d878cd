#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The whole content of a file, read at once. The memory is not zero-filled before the read,
// and a large file is read in slices by several threads at once: for a file of a hundred
// megabytes, touching fresh memory for the first time costs more than the copy out of the
// page cache, and spreading that over the cores takes most of it off the reading time.
class FileBytes {
public:
    // False when the file cannot be opened or read; the content is then empty.
    bool Read(const std::string& path);

    std::string_view view() const noexcept { return {m_data.get(), m_size}; }

private:
    bool ReadInSlices(const std::string& path, std::size_t size);
    bool ReadGrowth(const std::string& path);

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
};

// Up to count bytes from the start of the regular file at path; nothing when it is no regular
// file or cannot be opened or read. Fewer than count bytes are the whole file.
std::optional<std::string> ReadFileStart(const std::string& path, std::size_t count);

// The whole content of a small regular file at path (UTF-8), for settings and records: nothing
// when there is none, when it is anything else (a FIFO, a device, a folder, which could block or
// never end), or when it holds more than limit bytes. Never blocks.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit);

// The size of the file at path (UTF-8); 0 when it cannot be told.
std::uint64_t FileSize(const std::string& path);

} // namespace quorvel
