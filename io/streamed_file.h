// An atomic output file that takes its content piece by piece as it is made, so that the text
// of a large model is never held whole, and that a stop asked for at any moment abandons.
#pragma once

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "io/atomic_file.h"

namespace quorvel {

class StreamedFile {
public:
    StreamedFile(const std::string& path, std::stop_token stop); // UTF-8
    // Adds a piece; false once a stop was asked for, after which nothing more is taken. A
    // write fault is kept for Finish, and the rest is not written.
    bool Take(std::string_view piece);
    // Commits the file, or abandons it (nothing) when a stop was asked for at any point,
    // the target then as it was.
    std::optional<WriteResult> Finish();

private:
    AtomicFile m_file;
    std::stop_token m_stop;
    bool m_stopped = false;
};

} // namespace quorvel
