// The text of a single as the writer made it before its fast path, kept unchanged as the
// reference that the fast path must match byte for byte.
#pragma once

#include <string>

namespace quorvel::test {

std::string ReferenceSingleText(float value);

} // namespace quorvel::test
