// The batch reader: every file of an Ani-mate or Part-mate list, one model per file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "model/records.h"
#include "platform/message.h"

namespace quorvel {

enum class ListSelector { Ani = 0, Merge = 1 };

// Where a batch read stopped, for a caller that tells it in words of its own.
struct BatchFault {
    std::size_t file = 0; // the faulty file's position in the list, from 0
    std::size_t line = 0; // the line of the faulty item, when it has one
    std::string text;     // the reader's fault and what it found, on one line, without the path
    std::string differs;  // of an agreement fault: "vertex count 120, the first file has 8"
};

struct BatchResult {
    bool ok() const { return !fault.has_value() && !cancelled; }

    std::vector<SmfModel> models;      // in list order; after a fault, those read so far
    std::optional<Message> fault;      // "Source read error": the text, CR LF, the file's path and line
                                       // and, for an agreement fault, CR LF and what differs
    std::optional<BatchFault> faultAt; // set together with fault
    bool agreementFault = false;       // a count of a later Ani-mate file differs from the first's
    bool cancelled = false;            // stopped through BatchControl::stop, without a fault
};

// Called after each file with the number read so far and the number listed.
using BatchProgress = std::function<void(std::size_t done, std::size_t total)>;

// What the caller of a long batch read may ask of it.
struct BatchControl {
    std::stop_token stop; // a stop asked for ends the read as cancelled
    // Told, on the reading thread, how many bytes of all the files have been read so far.
    std::function<void(std::uint64_t done, std::uint64_t total)> bytes;
};

// Reads the files in order and stops at the first fault. The Ani-mate list also checks every
// later file's vertex, frame and face counts against the first file's, part by part.
BatchResult ReadBatch(const std::vector<std::string>& paths, ListSelector list,
                      const BatchProgress& progress = {}, const BatchControl& control = {});

} // namespace quorvel
