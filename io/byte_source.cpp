#include "io/byte_source.h"

#include <algorithm>

namespace quorvel {

std::size_t MemorySource::ReadAt(std::uint64_t offset, char* target, std::size_t count) {
    if (offset >= m_bytes.size())
        return 0;
    const std::size_t taken = std::min<std::size_t>(count, m_bytes.size() - static_cast<std::size_t>(offset));
    std::copy_n(m_bytes.data() + offset, taken, target);
    return taken;
}

FileSource::FileSource(std::filesystem::path path, std::unique_ptr<std::ifstream> first, std::uint64_t size)
    : m_path(std::move(path)), m_size(size) {
    m_streams.push_back(std::move(first));
}

std::size_t FileSource::ReadAt(std::uint64_t offset, char* target, std::size_t count) {
    std::unique_ptr<std::ifstream> stream = TakeStream();
    if (!stream->seekg(static_cast<std::streamoff>(offset))) {
        m_failed = true;
        return 0;
    }
    stream->read(target, static_cast<std::streamsize>(count));
    const auto got = static_cast<std::size_t>(stream->gcount());
    if (stream->bad())
        m_failed = true;
    stream->clear();
    const std::lock_guard lock(m_mutex);
    m_streams.push_back(std::move(stream));
    return got;
}

std::unique_ptr<std::ifstream> FileSource::TakeStream() {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_streams.empty()) {
            std::unique_ptr<std::ifstream> stream = std::move(m_streams.back());
            m_streams.pop_back();
            return stream;
        }
    }
    return std::make_unique<std::ifstream>(m_path, std::ios::binary);
}

} // namespace quorvel
