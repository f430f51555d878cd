// An output file whose lines stream into it as the writer steps make them: the text of a
// large model is never held whole, and the file appears whole or not at all.
#pragma once

#include <functional>
#include <string>

#include "model/text_out.h"
#include "operations/atomic_file.h"

namespace quorvel {

// Runs steps into the atomic file at path (UTF-8), the bulk lines formatted on threads
// (see WriteThreads), then commits it.
WriteResult WriteLinesAtomically(const std::string& path, unsigned threads,
                                 const std::function<void(TextOut& out)>& steps);

} // namespace quorvel
