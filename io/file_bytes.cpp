#include "io/file_bytes.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "io/byte_source.h"
#include "io/file_system.h"
#include "io/utf8_path.h"
#include "threads/thread_count.h"

namespace quorvel {

namespace {

// Below a slice of this size a thread of its own costs more than it saves.
constexpr std::size_t kSliceBytes = std::size_t{8} << 20;

// Reads up to count bytes from offset into target: how many it read, or nothing when the
// file cannot be opened or read.
std::optional<std::size_t> ReadAt(const std::string& path, std::uint64_t offset, char* target,
                                  std::size_t count) {
    std::ifstream file(PathFromUtf8(path), std::ios::binary);
    if (!file)
        return std::nullopt;
    if (offset != 0 && !file.seekg(static_cast<std::streamoff>(offset)))
        return std::nullopt;
    file.read(target, static_cast<std::streamsize>(count));
    if (file.bad())
        return std::nullopt;
    return static_cast<std::size_t>(file.gcount());
}

// Anything else (a folder, a pipe, a device) may block a read or never end.
bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(PathFromUtf8(path), ec);
}

// The whole file into text, unless it holds more than limit bytes (file_too_large).
std::error_code ReadUpTo(const file_system::File& file, std::string& text, std::size_t limit) {
    text.clear();
    char buffer[4096];
    for (;;) {
        std::error_code ec;
        const std::size_t got = file_system::ReadAt(file, text.size(), buffer, sizeof buffer, ec);
        if (ec)
            return ec;
        if (text.size() + got > limit)
            return std::make_error_code(std::errc::file_too_large);
        text.append(buffer, got);
        if (got < sizeof buffer)
            return {}; // ReadAt gives fewer only at the end
    }
}

} // namespace

std::optional<std::string> ReadFileStart(const std::string& path, std::size_t count) {
    FileSource source(path);
    if (!source.IsOpen())
        return std::nullopt;
    std::string start(count, '\0');
    start.resize(source.ReadAt(0, start.data(), count));
    if (source.Failed())
        return std::nullopt;
    return start;
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
    std::error_code ec;
    const file_system::File file = file_system::OpenRegularForReading(PathFromUtf8(path), ec);
    std::string text;
    if (ec || ReadUpTo(file, text, limit))
        return std::nullopt;
    return text;
}

bool FileBytes::Read(const std::string& path) {
    m_data.reset();
    m_size = 0;
    if (!IsRegularFile(path))
        return false;
    // The size the file has now; ReadGrowth takes whatever it has grown by since.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(PathFromUtf8(path), ec);
    const std::size_t expected = ec ? 0 : static_cast<std::size_t>(size);
    if (expected != size && !ec)
        throw std::length_error("a file larger than memory can address");
    m_data = std::make_unique_for_overwrite<char[]>(expected);
    m_size = expected;
    if (ReadInSlices(path, expected) && ReadGrowth(path))
        return true;
    m_data.reset();
    m_size = 0;
    return false;
}

bool FileBytes::ReadInSlices(const std::string& path, std::size_t size) {
    const std::size_t slices = threads::ThreadsFor(size / kSliceBytes);
    const std::size_t sliceBytes = size / slices + 1;

    struct Slice {
        std::size_t offset = 0;
        std::size_t count = 0;
        std::optional<std::size_t> got;
    };
    std::vector<Slice> parts(slices);
    for (std::size_t i = 0; i < slices; ++i) {
        parts[i].offset = std::min(size, i * sliceBytes);
        parts[i].count = std::min(size, parts[i].offset + sliceBytes) - parts[i].offset;
    }
    threads::RunShares(slices, [&](std::size_t i) {
        Slice& slice = parts[i];
        slice.got = ReadAt(path, slice.offset, m_data.get() + slice.offset, slice.count);
    });

    for (const Slice& slice : parts) {
        if (!slice.got)
            return false;
        if (*slice.got < slice.count) {
            // The file shrank while it was read: keep what lies before the gap.
            m_size = slice.offset + *slice.got;
            return true;
        }
    }
    return true;
}

bool FileBytes::ReadGrowth(const std::string& path) {
    std::ifstream file(PathFromUtf8(path), std::ios::binary);
    if (!file || (m_size != 0 && !file.seekg(static_cast<std::streamoff>(m_size))))
        return false;
    std::string more;
    char buffer[1 << 16];
    do {
        file.read(buffer, sizeof buffer);
        more.append(buffer, static_cast<std::size_t>(file.gcount()));
    } while (file);
    if (file.bad())
        return false;
    if (more.empty())
        return true;
    auto grown = std::make_unique_for_overwrite<char[]>(m_size + more.size());
    std::copy_n(m_data.get(), m_size, grown.get());
    std::copy(more.begin(), more.end(), grown.get() + m_size);
    m_data = std::move(grown);
    m_size += more.size();
    return true;
}

std::uint64_t FileSize(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(PathFromUtf8(path), ec);
    return ec ? 0 : size;
}

} // namespace quorvel
