// Output files whose lines stream into them as the writer steps make them: the text of a large
// model is never held whole, and each file appears whole or not at all.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "io/atomic_file.h"
#include "model/records.h"
#include "model/text_out.h"
#include "operations/outcome.h"

namespace quorvel {

// What the caller of a long write may ask of it.
struct WriteControl {
    std::stop_token stop; // a stop asked for abandons the file being written
    // Told, on the writing thread, how many of the vertex and face lines have been given to
    // the file so far (a piece or two ahead of what it holds).
    std::function<void(std::size_t done, std::size_t total)> progress;
};

// Runs steps into the atomic file at path (UTF-8) and commits it; lines is the number of
// vertex and face lines they write (LineCount), which sets how many threads format them.
// Nothing when the stop was asked for: the file is then abandoned, the target as it was.
std::optional<WriteResult> WriteLinesAtomically(const std::string& path, std::size_t lines,
                                                const WriteControl& control,
                                                const std::function<void(TextOut& out)>& steps);

// Writes the files named (in folder outDir) one after another, file i (from 0) holding the
// lines(out, i) make, of which there are lineCount(i), and ends in the save's outcome. A
// stop or a fault ends the save and keeps the files written before it.
Outcome WriteEachFile(const std::string& outDir, const std::vector<std::string>& names,
                      const WriteControl& control, const std::function<std::size_t(std::size_t i)>& lineCount,
                      const std::function<void(TextOut& out, std::size_t i)>& lines);

} // namespace quorvel
