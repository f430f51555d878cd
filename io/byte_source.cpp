#include "io/byte_source.h"

#include <algorithm>

#include "io/utf8_path.h"

namespace quorvel {

std::size_t MemorySource::ReadAt(std::uint64_t offset, char* target, std::size_t count) {
    if (offset >= m_bytes.size())
        return 0;
    const std::size_t taken = std::min<std::size_t>(count, m_bytes.size() - static_cast<std::size_t>(offset));
    std::copy_n(m_bytes.data() + offset, taken, target);
    return taken;
}

FileSource::FileSource(const std::string& path) : m_path(PathFromUtf8(path)) {
    std::error_code ec;
    m_file = file_system::OpenRegularForReading(m_path, ec);
    if (!ec)
        m_opened = file_system::StampOf(m_file, ec);
    if (ec)
        m_file.Close();
}

std::size_t FileSource::ReadAt(std::uint64_t offset, char* target, std::size_t count) {
    if (!m_file.IsOpen()) {
        m_failed = true;
        return 0;
    }
    std::error_code ec;
    const std::size_t got = file_system::ReadAt(m_file, offset, target, count, ec);
    if (ec)
        m_failed = true;
    return got;
}

bool FileSource::Changed() const {
    if (m_opened == file_system::FileStamp())
        return false; // never opened: nothing was read
    // The path's file, not the open one: the same file has the same stamp, and one renamed
    // over or removed is no longer what the path leads to.
    std::error_code ec;
    const file_system::FileStamp now = file_system::StampOf(m_path, ec);
    return ec || now != m_opened;
}

} // namespace quorvel
