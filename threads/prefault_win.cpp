#ifdef _WIN32

#include "threads/prefault.h"

namespace quorvel::threads {

// Windows maps committed memory on first touch too, but offers no call that maps it for
// writing without writing it; the writes fault as usual there.
bool MapForWriting(void* /*data*/, std::size_t /*bytes*/) noexcept {
    return false;
}

} // namespace quorvel::threads

#endif
