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

} // namespace

void WriteHeaderBlock(TextOut& lines, SmfModel& model, const WriteOptions& options,
                      std::int16_t partCountWritten) {
    std::string& out = lines.Lines();
    Line(out, model.header);
    IntegerLine(out, options.gVersion == kVersionV4a ? std::int16_t{4} : options.gVersion);
    IntegerLine(out, partCountWritten);
    if (options.gVersion > 3) {
        if (model.autoDetail == 1)
            model.autoDetail = 0;
        if (model.pixelHeight == 1.0F)
            model.pixelHeight = 50.0F;
        AppendInteger(out, model.autoDetail);
        out.push_back(',');
        AppendPixelHeight(out, model.pixelHeight);
        out.append(kLineEnd);
    }
}

const std::string& ApplyTextureRule(SmfPart& part, const WriteOptions& options) {
    std::string& name = part.textureName;
    if (options.gVersion != kVersionV4a) {
        if (EndsWithUpper(name, ".TIF")) {
            name.replace(name.size() - 4, 4, ".raw");
            MakeUpper(name);
        }
    } else if (!name.empty() && !EndsWithUpper(name, ".TIF")) {
        const std::size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.erase(dot);
        name.append(".tif");
        MakeUpper(name);
    }
    return name;
}

void WritePartBlock(TextOut& lines, SmfPart& part, const WriteOptions& options, std::int16_t frameCountWritten,
                    const std::string* textureWritten) {
    std::string& out = lines.Lines();
    const bool v4a = options.gVersion == kVersionV4a;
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

    if (v4a) {
        part.marker = "v1";
        Line(out, part.marker);
    }

    if (options.gFaceType == 0) {
        part.materialFactor = 1.0F;
        part.specularComponent = 0.0F;
        part.specularPower = 0.0F;
        part.useTransparency = 0;
        part.useEnvMapping = 0;
    }
    const std::string& texture = textureWritten ? *textureWritten : ApplyTextureRule(part, options);

    AppendSingle(out, part.materialFactor);
    out.push_back(',');
    AppendSingle(out, part.specularComponent);
    out.push_back(',');
    AppendSingle(out, part.specularPower);
    out.push_back(',');
    AppendInteger(out, part.useTransparency);
    out.push_back(',');
    AppendInteger(out, part.useEnvMapping);
    out.push_back(',');
    Line(out, texture);

    if (v4a) {
        out.push_back('"');
        if (options.gBump == 0 && texture.size() >= 4) {
            std::string bump = texture.substr(0, texture.size() - 4);
            MakeUpper(bump);
            out.append(bump);
            out.append("_bump.TIF");
        }
        out.push_back('"');
        out.append(kLineEnd);
    }
}

void WriteVertexLines(TextOut& out, const SmfFrame& frame) {
    out.VertexLines(frame.vertices);
}

void WriteFaceLines(TextOut& out, const SmfPart& part) {
    out.FaceLines(part.faces);
}

void WriteWholePart(TextOut& out, SmfPart& part, const WriteOptions& options,
                    const std::string* textureWritten) {
    WritePartBlock(out, part, options, part.frameCount, textureWritten);
    for (const SmfFrame& frame : part.frames)
        WriteVertexLines(out, frame);
    WriteFaceLines(out, part);
}

WrittenFields::WrittenFields(const SmfModel& model)
    : m_autoDetail(model.autoDetail), m_pixelHeight(model.pixelHeight) {
    for (const SmfPart& p : model.parts)
        m_parts.push_back(Part{p.marker, p.materialFactor, p.specularComponent, p.specularPower,
                               p.useTransparency, p.useEnvMapping, p.textureName});
}

void WrittenFields::Restore(SmfModel& model) const {
    model.autoDetail = m_autoDetail;
    model.pixelHeight = m_pixelHeight;
    for (std::size_t i = 0; i < m_parts.size() && i < model.parts.size(); ++i) {
        SmfPart& p = model.parts[i];
        const Part& kept = m_parts[i];
        p.marker = kept.marker;
        p.materialFactor = kept.materialFactor;
        p.specularComponent = kept.specularComponent;
        p.specularPower = kept.specularPower;
        p.useTransparency = kept.useTransparency;
        p.useEnvMapping = kept.useEnvMapping;
        p.textureName = kept.textureName;
    }
}

void WriteModel(TextOut& out, SmfModel& model, const WriteOptions& options) {
    WriteHeaderBlock(out, model, options, model.partCount);
    for (SmfPart& part : model.parts)
        WriteWholePart(out, part, options);
}

std::string WriteModelText(SmfModel& model, const WriteOptions& options) {
    TextOut out;
    WriteModel(out, model, options);
    return out.Text();
}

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

unsigned WriteThreads(std::size_t lines) {
    return lines < kThreadedFromLines ? 1 : 0;
}

} // namespace quorvel
