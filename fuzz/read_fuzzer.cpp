// Reads the input three ways: item by item along the general path, and in typed blocks on one
// thread and on eight. All three must give the same model, or the same first fault with its
// text and line and the same partly read model. The first byte chooses the block size, so
// that block edges fall anywhere, lines longer than a block included.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/read_file.h"

namespace {

void Same(const quorvel::ReadResult& a, const quorvel::ReadResult& b) {
    if (a.fault != b.fault || a.line != b.line || a.cancelled != b.cancelled || !(a.model == b.model))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t blockBytes = 1 + data[0] % 64;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    const quorvel::ReadResult reference = quorvel::ReadModelItemByItem(text);
    quorvel::ReadRules one;
    one.threads = 1;
    one.blockBytes = blockBytes;
    Same(reference, quorvel::ReadModelText(text, one));
    quorvel::ReadRules eight;
    eight.threads = 8;
    eight.blockBytes = blockBytes;
    Same(reference, quorvel::ReadModelText(text, eight));
    Same(reference, quorvel::ReadModelText(text)); // the reader's own block size and threads
    return 0;
}
