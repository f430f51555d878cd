// The SMF reader: one file into a new model, item by item, stopping at the first fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "model/records.h"

namespace quorvel {

// The reader's fault texts, as the user sees them.
namespace fault {
inline constexpr std::string_view kCannotOpen = "File cannot be opened";
inline constexpr std::string_view kUnexpectedEnd = "Unexpected end of file";
inline constexpr std::string_view kNotSmf = "Not SMF";
inline constexpr std::string_view kInvalidVersion = "Invalid version";
inline constexpr std::string_view kNoPartCount = "No part count";
inline constexpr std::string_view kAutoDetail = "Invalid Auto Detail Flag ";
inline constexpr std::string_view kPixelHeight = "Invalid Pixel Height Value";
inline constexpr std::string_view kPartName = "Invalid Part Name";
inline constexpr std::string_view kPartStatus = "Invalid Part Status";
inline constexpr std::string_view kPartVersion = "Invalid Part Version";
inline constexpr std::string_view kVertexCount = "Invalid Vertex Count";
inline constexpr std::string_view kFrameCount = "Invalid Frame Count";
inline constexpr std::string_view kFaceCount = "Invalid Face Count";
inline constexpr std::string_view kDummy = "Invalid Dummy Value";
inline constexpr std::string_view kMaterialFactor = "Weird String Error";
inline constexpr std::string_view kSpecularComponent = "Specular Light Component";
inline constexpr std::string_view kSpecularPower = "Specular Light Power";
inline constexpr std::string_view kTransparency = "Use Transparency";
inline constexpr std::string_view kEnvMapping = "Use Environment Mapping";
inline constexpr std::string_view kBump = "Bump";
inline constexpr std::string_view kOutOfMemory = "Not enough memory to read";
inline constexpr std::string_view kFileChanged = "File changed while it was read";
} // namespace fault

// The three counts of a part, in the order in which the file states them.
enum class CountField { Vertex, Frame, Face };

// Variations of the batch reader on the single-file rules.
struct ReadRules {
    // The fault text for a first item that is not "C3DMODEL".
    std::string_view notSmfText = fault::kNotSmf;
    // Called right after each count of a part has been read (part index from 0); a text
    // it returns ends the read with that fault.
    std::function<std::optional<std::string>(std::size_t part, CountField field, std::int16_t value)>
        checkCount;
    // Threads that cut and type the text ahead of the reader; 0 leaves it to the size of the
    // text (one below a few megabytes, up to eight above). The model and any fault are the
    // same whatever the number.
    unsigned threads = 0;
    // The bytes read into a block at a time; 0 is the reader's own size. Small ones put block
    // edges anywhere, for the tests and the fuzzers.
    std::size_t blockBytes = 0;
    // A stop asked for here ends the read as cancelled.
    std::stop_token stop;
    // Told, on the reading thread, how many bytes of how many have been read so far.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

struct ReadResult {
    bool ok() const noexcept { return fault.empty() && !cancelled; }

    SmfModel model;         // complete on success; as far as it was read after a fault
    std::string fault;      // empty on success, else the fault's text
    std::string found;      // what was found at the fault: "'oops' is not a number"
    std::size_t line = 0;   // the line of the faulty item, when it has one
    bool cancelled = false; // stopped through ReadRules::stop; the model is then partial
};

// Reads a model from bytes held in memory. When memory runs out, the fault is
// fault::kOutOfMemory and the model is empty.
ReadResult ReadModelText(std::string_view bytes, const ReadRules& rules = {});

// Reads the model of the file at path (UTF-8), a few blocks of it at a time. A file whose start
// already rules out "C3DMODEL" as its first item is refused without being read further.
ReadResult ReadModelFile(const std::string& path, const ReadRules& rules = {});

// The same read through the general item path alone, one item after the other: the reference
// that the faster paths above must agree with.
ReadResult ReadModelItemByItem(std::string_view bytes, const ReadRules& rules = {});

// Whether the file at path begins as an SMF file does, by the reader's own test of its first
// item and from its start alone: for taking files by their content, whatever their names.
bool StartsLikeSmf(const std::string& path);

// Where a read of path found its fault: the path and, when the fault lies on a line of the
// file, that line: "/models/walk.smf, line 12".
std::string FaultPlace(const ReadResult& read, const std::string& path);

// The fault of a read of path as a message shows it: the fault's own text, then, each after a
// line break, what was found and where (FaultPlace).
std::string ReadFaultText(const ReadResult& read, const std::string& path);

// The fault and what was found on one line, for the command line: "Vert Z: 'oops' is not a
// number".
std::string ReadFaultLine(const ReadResult& read);

} // namespace quorvel
