/*
 * Turns a model into SMF text and, as a separate act, gives a model the values that text carried.
 * WriteModel drives the first: the header block, then for each part its part block, vertex lines
 * and face lines, all into one TextOut, so the order of the calls is the order of the file. Both
 * ways take the replaced values from the same small helpers, so that with equal options the text
 * and the model adjusted afterwards agree.
 */
#include "model/write_steps.h"

#include <string_view>

#include "model/number_text.h"

namespace quorvel {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

char ToUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

void MakeUpper(std::string& text) {
    for (char& c : text)
        c = ToUpper(c);
}

// The suffix must be in capitals, since only the text is folded: "wall.Tif" ends with ".TIF", but
// a suffix of ".tif" would never match.
bool EndsWithUpper(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (ToUpper(tail[i]) != suffix[i])
            return false;
    }
    return true;
}

void Line(std::string& out, std::string_view text) {
    out.append(text);
    out.append(kLineEnd);
}

void IntegerLine(std::string& out, std::int16_t value) {
    AppendInteger(out, value);
    out.append(kLineEnd);
}

// Below this many vertex and face lines a thread of its own costs more than it saves.
constexpr std::size_t kThreadedFromLines = 40000;

// The header values a version 4 or v4a file gets: an auto-detail of 1 is written as 0 and a
// pixel height of exactly 1 as 50.
std::int16_t AutoDetailWritten(const SmfModel& model) {
    return model.autoDetail == 1 ? std::int16_t{0} : model.autoDetail;
}

float PixelHeightWritten(const SmfModel& model) {
    return model.pixelHeight == 1.0F ? 50.0F : model.pixelHeight;
}

bool WritesHeaderValues(const WriteOptions& options) {
    return options.gVersion == OutputVersion::V4 || options.gVersion == OutputVersion::V4a;
}

constexpr std::string_view kMarker = "v1";

// The material line's five values: the part's own, or those of the Normalized face type.
struct Material {
    float materialFactor, specularComponent, specularPower;
    std::int16_t useTransparency, useEnvMapping;
};

Material MaterialWritten(const SmfPart& part, const WriteOptions& options) {
    if (options.gFaceType == FaceType::Normalized)
        return Material{1.0F, 0.0F, 0.0F, 0, 0};
    return Material{part.materialFactor, part.specularComponent, part.specularPower, part.useTransparency,
                    part.useEnvMapping};
}

// Applying the same options twice changes nothing further: wall.bmp becomes WALL.TIF under V4a,
// and WALL.TIF then stays. Versions other than V4a leave the marker as it was.
void ApplyPartRules(SmfPart& part, const WriteOptions& options) {
    if (options.gVersion == OutputVersion::V4a)
        part.marker = kMarker;
    const Material material = MaterialWritten(part, options);
    part.materialFactor = material.materialFactor;
    part.specularComponent = material.specularComponent;
    part.specularPower = material.specularPower;
    part.useTransparency = material.useTransparency;
    part.useEnvMapping = material.useEnvMapping;
    part.textureName = TextureWritten(part.textureName, options);
}

void ApplyHeaderRules(SmfModel& model, const WriteOptions& options) {
    if (!WritesHeaderValues(options))
        return; // versions 2 and 3 write neither value, so neither is changed
    model.autoDetail = AutoDetailWritten(model);
    model.pixelHeight = PixelHeightWritten(model);
}

} // namespace

std::int16_t VersionWritten(OutputVersion version) {
    // The enum values are the numbers written, so a cast is enough except for V4a, whose 5 goes
    // out as 4; the marker line in each part then sets it apart from V4.
    return version == OutputVersion::V4a ? std::int16_t{4} : static_cast<std::int16_t>(version);
}

void WriteHeaderBlock(TextOut& lines, const SmfModel& model, const WriteOptions& options,
                      std::int16_t partCountWritten) {
    std::string& out = lines.Lines();
    Line(out, model.header);
    IntegerLine(out, VersionWritten(options.gVersion));
    IntegerLine(out, partCountWritten);
    if (WritesHeaderValues(options)) {
        AppendInteger(out, AutoDetailWritten(model));
        out.push_back(',');
        AppendPixelHeight(out, PixelHeightWritten(model));
        out.append(kLineEnd);
    }
}

std::string TextureWritten(std::string_view name, const WriteOptions& options) {
    std::string written(name);
    // Here only a .tif ending is replaced: wall.tif becomes WALL.RAW, while wall.bmp keeps its
    // ending and its case.
    if (options.gVersion != OutputVersion::V4a) {
        if (EndsWithUpper(written, ".TIF")) {
            written.replace(written.size() - 4, 4, ".raw");
            MakeUpper(written);
        }
    } else if (!written.empty() && !EndsWithUpper(written, ".TIF")) {
        // Both wall.bmp and wall, which has no dot, become WALL.TIF. An empty name stays empty,
        // and one already ending in .tif keeps its case.
        const std::size_t dot = written.rfind('.');
        if (dot != std::string::npos)
            written.erase(dot);
        written.append(".tif");
        MakeUpper(written);
    }
    return written;
}

void WritePartBlock(TextOut& lines, const SmfPart& part, const WriteOptions& options,
                    std::int16_t frameCountWritten) {
    std::string& out = lines.Lines();
    const bool v4a = options.gVersion == OutputVersion::V4a;
    Line(out, part.name);
    IntegerLine(out, part.status);
    IntegerLine(out, part.partVersion);
    AppendInteger(out, part.vertexCount);
    out.push_back(',');
    AppendInteger(out, frameCountWritten);
    out.push_back(',');
    AppendInteger(out, part.faceCount);
    out.push_back(',');
    AppendInteger(out, part.dummy);
    out.append(kLineEnd);

    if (v4a)
        Line(out, kMarker);

    const Material material = MaterialWritten(part, options);
    const std::string texture = TextureWritten(part.textureName, options);

    AppendSingle(out, material.materialFactor);
    out.push_back(',');
    AppendSingle(out, material.specularComponent);
    out.push_back(',');
    AppendSingle(out, material.specularPower);
    out.push_back(',');
    AppendInteger(out, material.useTransparency);
    out.push_back(',');
    AppendInteger(out, material.useEnvMapping);
    out.push_back(',');
    Line(out, texture);

    if (v4a) {
        out.push_back('"');
        // For V4a a name that is not empty ends in .tif by now, so the length test sorts out the
        // empty one, which leaves just the two quotes. WALL.TIF without its last four characters
        // gives WALL_bump.TIF.
        if (options.gBump == BumpNaming::WithBump && texture.size() >= 4) {
            std::string bump = texture.substr(0, texture.size() - 4);
            // Needed for a name that ended in .tif from the start and so kept its small letters.
            MakeUpper(bump);
            out.append(bump);
            out.append("_bump.TIF");
        }
        out.push_back('"');
        out.append(kLineEnd);
    }
}

// With a sink and several threads TextOut may keep just a span of these vertices for its workers,
// so the frame must stay alive and unchanged as long as they may still be formatting it.
void WriteVertexLines(TextOut& out, const SmfFrame& frame) {
    out.VertexLines(frame.vertices);
}

void WriteFaceLines(TextOut& out, const SmfPart& part) {
    out.FaceLines(part.faces);
}

// The counts line comes from the stored frameCount, vertexCount and faceCount, the lines after it
// from the vectors, so the two must agree for the text to describe itself correctly.
void WriteWholePart(TextOut& out, const SmfPart& part, const WriteOptions& options) {
    WritePartBlock(out, part, options, part.frameCount);
    for (const SmfFrame& frame : part.frames)
        WriteVertexLines(out, frame);
    WriteFaceLines(out, part);
}

void WriteModel(TextOut& out, const SmfModel& model, const WriteOptions& options) {
    WriteHeaderBlock(out, model, options, model.partCount);
    for (const SmfPart& part : model.parts)
        WriteWholePart(out, part, options);
}

// Without a sink every line stays in the TextOut, so no Finish is needed; the return copies the
// text before out is gone.
std::string WriteModelText(const SmfModel& model, const WriteOptions& options) {
    TextOut out;
    WriteModel(out, model, options);
    return out.Text();
}

void ApplyWriteRules(SmfModel& model, const WriteOptions& options) {
    ApplyHeaderRules(model, options);
    for (SmfPart& part : model.parts)
        ApplyPartRules(part, options);
}

// An index past the last part changes the header values and no part.
void ApplyWriteRules(SmfModel& model, const WriteOptions& options, std::size_t onlyPart) {
    ApplyHeaderRules(model, options);
    if (onlyPart < model.parts.size())
        ApplyPartRules(model.parts[onlyPart], options);
}

// Counts the records held, not the stored counts, so it equals what LinesTaken() gives after the
// part has gone to a fresh TextOut.
std::size_t LineCount(const SmfPart& part) {
    std::size_t lines = part.faces.size();
    for (const SmfFrame& frame : part.frames)
        lines += frame.vertices.size();
    return lines;
}

std::size_t LineCount(const SmfModel& model) {
    std::size_t lines = 0;
    for (const SmfPart& part : model.parts)
        lines += LineCount(part);
    return lines;
}

// Zero does not mean none: TextOut takes it as leave to choose the number itself. 39999 lines give
// 1, 40000 give 0.
unsigned WriteThreads(std::size_t lines) {
    return lines < kThreadedFromLines ? 1 : 0;
}

} // namespace quorvel
