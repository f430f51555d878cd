// Writes every model that reads, in each version, with and without bump names and with
// either face type, on one thread and on several; each output must read back and write again
// byte for byte, as long as its names can stand in a file unquoted (a name that reads as a
// number, an empty one, or one with a separator changes on the way, as the format has it) and
// its pixel height does not read back as exactly 1 without being 1 (the writer turns a pixel
// height of 1 into 50, and six decimals round 1.0000002 to 1).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/items.h"
#include "model/number_text.h"
#include "model/read_file.h"
#include "model/write_steps.h"

namespace {

using namespace quorvel;

bool StandsUnquoted(const std::string& name, bool mustBeText) {
    for (const char c : name) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return false;
    }
    if (!name.empty() &&
        (name.front() == ' ' || name.front() == '\t' || name.back() == ' ' || name.back() == '\t'))
        return false;
    return !mustBeText || IsTextItem(Item{name, false});
}

bool Writable(const SmfModel& model) {
    std::string pixelHeight;
    AppendPixelHeight(pixelHeight, model.pixelHeight);
    if (pixelHeight == "1.000000" && model.pixelHeight != 1.0F)
        return false;
    for (const SmfPart& part : model.parts) {
        if (!StandsUnquoted(part.name, true) || !StandsUnquoted(part.textureName, false))
            return false;
    }
    return true;
}

std::string Streamed(const SmfModel& model, const WriteOptions& options, unsigned threads) {
    std::string text;
    TextOut out(
        [&text](std::string_view piece) {
            text.append(piece);
            return true;
        },
        threads);
    WriteModel(out, model, options);
    out.Finish();
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ReadResult read = ReadModelText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.ok() || !Writable(read.model))
        return 0;
    for (const OutputVersion version :
         {OutputVersion::V2, OutputVersion::V3, OutputVersion::V4, OutputVersion::V4a}) {
        for (const BumpNaming bump : {BumpNaming::WithBump, BumpNaming::NoBump}) {
            for (const FaceType faceType : {FaceType::Normalized, FaceType::Unchanged}) {
                const WriteOptions options{version, bump, faceType};
                const std::string first = WriteModelText(read.model, options);
                if (Streamed(read.model, options, 4) != first)
                    std::abort();
                // The model given what the save wrote writes the same text again.
                SmfModel saved = read.model;
                ApplyWriteRules(saved, options);
                if (WriteModelText(saved, options) != first)
                    std::abort();
                ReadResult back = ReadModelText(first);
                if (!back.ok())
                    std::abort();
                if (WriteModelText(back.model, options) != first)
                    std::abort();
            }
        }
    }
    return 0;
}
