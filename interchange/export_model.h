// An SMF model written for other programs: glTF 2.0 (with every frame as a morph target),
// OBJ with its MTL, STL and PLY (one frame).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/records.h"

namespace quorvel {

enum class ExportFormat { Gltf, Glb, Obj, Stl, Ply };

// The format that an output file name asks for by its extension (any case); nothing for an
// extension no exporter writes.
std::optional<ExportFormat> ExportFormatOf(const std::string& path);

struct ExportOptions {
    int frame = 1;      // the frame (from 1) that OBJ, STL and PLY take; a part with fewer frames gives its last
    double fps = 24.0;  // how fast a glTF player runs through the frames
    std::string textureFolder; // where the parts' textures are looked for: the model's folder
};

struct ExportResult {
    bool ok() const noexcept { return fault.empty(); }
    std::vector<std::string> written; // paths of the files written, in the order written
    int skippedFaces = 0;             // faces with a vertex index outside their part
    std::vector<std::string> notes;   // what a verbose run tells: textures left out, and so on
    std::string fault;                // empty when done; else why nothing (more) was written
};

// The most frames of any part: what a glTF animation runs through.
int FrameCount(const SmfModel& model);

// Writes model to path (UTF-8) in the format its extension names; the files beside it that the
// format needs (a .gltf's .bin, an .obj's .mtl) are named after its stem. Every file is written
// atomically.
ExportResult ExportModel(const SmfModel& model, const std::string& path, const ExportOptions& options);

} // namespace quorvel
