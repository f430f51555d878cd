#include "io/streamed_file.h"

namespace quorvel {

StreamedFile::StreamedFile(const std::string& path, std::stop_token stop)
    : m_file(path), m_stop(std::move(stop)) {}

bool StreamedFile::Take(std::string_view piece) {
    if (m_stopped || m_stop.stop_requested()) {
        m_stopped = true;
        return false;
    }
    m_file.Write(piece);
    return true;
}

std::optional<WriteResult> StreamedFile::Finish() {
    // A stop asked for after the last piece still counts: the caller was told it cancels.
    if (m_stopped || m_stop.stop_requested()) {
        m_file.Abandon();
        return std::nullopt;
    }
    return m_file.Commit();
}

} // namespace quorvel
