// The writer steps that every SMF output shares. Each function adds CR LF-terminated lines
// to a TextOut; the operations combine them and override what they write differently
// (the part count, a frame count, one frame, one part).
//
// The steps read the model and never change it: what a save writes in place of the model's
// own values (autoDetail 1 as 0, pixelHeight 1.0 as 50.0, the v4a marker, the reset material,
// the texture name with its new extension) is worked out as it is written. So a save on a
// worker thread may share the model with readers. ApplyWriteRules then makes those values the
// model's own, once the save is through, so that the next save starts where this one ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/records.h"
#include "model/text_out.h"

namespace quorvel {

// The output version. The values are the integers the settings store; Bin, 1, is shown when
// stored but never offered, and writes the old layout with version 1.
enum class OutputVersion : std::int16_t { Bin = 1, V2 = 2, V3 = 3, V4 = 4, V4a = 5 };

// The bump texture name a v4a part gets: "NAME_bump.TIF", or none. Other versions write none.
enum class BumpNaming : std::int16_t { WithBump = 0, NoBump = 1 };

// Normalized resets every part's material as it is written; Unchanged keeps the part's own.
enum class FaceType : std::int16_t { Normalized = 0, Unchanged = 1 };

// The output choices of the Preferences dialog.
struct WriteOptions {
    OutputVersion gVersion = OutputVersion::V4;
    BumpNaming gBump = BumpNaming::NoBump;
    FaceType gFaceType = FaceType::Unchanged;
};

// The version number the header line gives: 4 for v4a.
std::int16_t VersionWritten(OutputVersion version);

// Header block: header, version, the given part count and, for version 4 and v4a, the
// auto-detail and pixel-height line.
void WriteHeaderBlock(TextOut& lines, const SmfModel& model, const WriteOptions& options,
                      std::int16_t partCountWritten);

// The texture name as the output version writes it.
std::string TextureWritten(std::string_view name, const WriteOptions& options);

// Part block: name, status, part version, counts with the given frame count, the v4a marker,
// the material line and the v4a bump line.
void WritePartBlock(TextOut& lines, const SmfPart& part, const WriteOptions& options,
                    std::int16_t frameCountWritten);

// The vertex lines of one frame.
void WriteVertexLines(TextOut& out, const SmfFrame& frame);

// The face lines of a part.
void WriteFaceLines(TextOut& out, const SmfPart& part);

// A whole part: its part block, the vertex lines of all its frames and its face lines.
void WriteWholePart(TextOut& out, const SmfPart& part, const WriteOptions& options);

// A whole model, every part in order, as the Format panel saves it.
void WriteModel(TextOut& out, const SmfModel& model, const WriteOptions& options);

// The same text in memory.
std::string WriteModelText(const SmfModel& model, const WriteOptions& options);

// Gives the model the values that a save with these options wrote for it in place of its own:
// the header's auto-detail and pixel height (version 4 and v4a), and in every part the v4a
// marker, the material of the Normalized face type and the texture name. Called once a save
// has succeeded, so that a later save with other options goes on from the names this one wrote
// (a v4a save turns wall.bmp into WALL.TIF, a v4 save after it then writes WALL.RAW).
void ApplyWriteRules(SmfModel& model, const WriteOptions& options);
// The same for a save that wrote the header and only the part numbered onlyPart (from 0): the
// parts it did not write keep their values.
void ApplyWriteRules(SmfModel& model, const WriteOptions& options, std::size_t onlyPart);

// The vertex and face lines of a part, of a model.
std::size_t LineCount(const SmfPart& part);
std::size_t LineCount(const SmfModel& model);

// The threads worth formatting that many lines with (for TextOut): one for a small model.
unsigned WriteThreads(std::size_t lines);

} // namespace quorvel
