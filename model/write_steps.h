// The writer steps that every SMF output shares. Each function adds CR LF-terminated lines
// to a TextOut; the operations combine them and override what they write differently
// (the part count, a frame count, one frame, one part, the texture name).
//
// The steps change the model in place, as a write always has: autoDetail 1 becomes 0,
// pixelHeight 1.0 becomes 50.0, the v4a marker is set, the material may be reset and the
// texture name gets its new extension. Writing the same model again gives the same text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/records.h"
#include "model/text_out.h"

namespace quorvel {

// The output choices of the Preferences dialog.
struct WriteOptions {
    std::int16_t gVersion = 4;  // 2, 3, 4, or 5 for v4a (1 writes the old layout with version 1)
    std::int16_t gBump = 1;     // 0 "with bump", 1 "no bump"; used by v4a only
    std::int16_t gFaceType = 1; // 0 "Normalized" resets the material, 1 "Unchanged" keeps it
};

inline constexpr std::int16_t kVersionV4a = 5;

// Header block: header, version, the given part count and, for version 4 and v4a, the
// auto-detail and pixel-height line.
void WriteHeaderBlock(TextOut& lines, SmfModel& model, const WriteOptions& options,
                      std::int16_t partCountWritten);

// The texture name as the output version wants it, changed in the part and returned.
const std::string& ApplyTextureRule(SmfPart& part, const WriteOptions& options);

// Part block: name, status, part version, counts with the given frame count, the v4a marker,
// the material line and the v4a bump line. The texture written is the part's own after the
// texture rule, or textureWritten when given (the part's own name is then left alone).
void WritePartBlock(TextOut& lines, SmfPart& part, const WriteOptions& options,
                    std::int16_t frameCountWritten, const std::string* textureWritten = nullptr);

// The vertex lines of one frame.
void WriteVertexLines(TextOut& out, const SmfFrame& frame);

// The face lines of a part.
void WriteFaceLines(TextOut& out, const SmfPart& part);

// A whole part: its part block, the vertex lines of all its frames and its face lines.
void WriteWholePart(TextOut& out, SmfPart& part, const WriteOptions& options,
                    const std::string* textureWritten = nullptr);

// The fields that the steps change in a model, kept before a write so that one that is
// stopped half-way can leave the model as it was.
class WrittenFields {
public:
    explicit WrittenFields(const SmfModel& model);
    void Restore(SmfModel& model) const;

private:
    struct Part {
        std::string marker;
        float materialFactor, specularComponent, specularPower;
        std::int16_t useTransparency, useEnvMapping;
        std::string textureName;
    };
    std::int16_t m_autoDetail;
    float m_pixelHeight;
    std::vector<Part> m_parts;
};

// A whole model, every part in order, as the Format panel saves it.
void WriteModel(TextOut& out, SmfModel& model, const WriteOptions& options);

// The same text in memory.
std::string WriteModelText(SmfModel& model, const WriteOptions& options);

// The vertex and face lines of a part, of a model.
std::size_t LineCount(const SmfPart& part);
std::size_t LineCount(const SmfModel& model);

// The threads worth formatting that many lines with (for TextOut): one for a small model.
unsigned WriteThreads(std::size_t lines);

} // namespace quorvel
