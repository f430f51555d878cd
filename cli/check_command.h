// quorvel-cli check, and the part table and JSON forms of info.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace quorvel {

struct CheckCommandArgs {
    std::vector<std::string> files;
    bool json = false;
    bool strict = false; // warnings fail the check too
    bool quiet = false;  // the problems alone, without notes and verdicts
    std::size_t maxProblems = 100;
};

// Checks each file and tells every problem found, one line each, then a verdict per file; or
// one JSON document. 0 without errors (and, strict, without warnings), else 1.
int RunCheckCommand(const CheckCommandArgs& args, std::ostream& out);

struct InfoCommandArgs {
    std::vector<std::string> files;
    bool json = false;
    bool table = false; // the parts one line each, after the model's counts
    bool quiet = false;
};

struct ReadResult;

// Told of a file that could not be read, to say so as every command does.
using ReadFaultTeller = std::function<void(const std::string& path, const ReadResult& read)>;

// info: each model's version and counts, as text or one JSON document (which tells read faults
// too). 0 when every file read, else 1.
int RunInfoCommand(const InfoCommandArgs& args, std::ostream& out, const ReadFaultTeller& tellFault);

} // namespace quorvel
