// quorvel-cli's import and export: models from and to other programs' formats.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/write_steps.h"
#include "operations/outcome.h"

namespace quorvel {

// What the command line's parser made of an import or export.
struct InterchangeRun {
    std::string command; // "import" or "export"
    std::vector<std::string> files;
    std::optional<std::string> output; // -o
    std::optional<std::string> fps;
    std::optional<std::string> scale;
    std::optional<std::string> frame;
    WriteOptions options; // the SMF that an import writes
    std::string outDir;   // where an import's output goes without -o
    bool quiet = false;
    bool verbose = false;
    ExistingFiles existing = ExistingFiles::Replace;
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
    // Tells one fault as the other commands do: FILE[:LINE]: TITLE: TEXT.
    std::function<void(const std::string& file, std::size_t line, std::string_view title, const std::string& text)> fault;
};

// A fault of the command line itself, told with the usage line and exit status 2.
struct InterchangeUsageFault {
    std::string text;
};

// Runs import or export; the exit status as the other commands give it.
int RunInterchange(const InterchangeRun& run);

} // namespace quorvel
