// Models from other programs' formats (OBJ, glTF, FBX, COLLADA, STL, PLY and the rest that
// assimp reads) turned into one SMF model: one part per mesh, positions in the file's own
// world space, animation baked into frames.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "model/records.h"

namespace quorvel {

// The most vertices or faces one part may hold, and the most parts and frames of a model:
// the counts of an SMF file are 16-bit.
inline constexpr std::size_t kPartLimit = 32767;

struct ImportOptions {
    // Frames per second to bake animation at; without it, the file's own rate, or 24 for a
    // format that states none (glTF).
    std::optional<double> fps;
    double scale = 1.0; // multiplies every position
    // Vertices and faces at which a mesh is split into another part; below kPartLimit only
    // for the tests, which show the split on small files.
    std::size_t partLimit = kPartLimit;
    std::stop_token stop; // a stop asked for ends the import as cancelled
    // Told, on the importing thread, how far the import has come, from 0 to 1.
    std::function<void(double done)> progress;
};

// An image that the file carried inside itself, to be written beside the model.
struct EmbeddedImage {
    std::string fileName; // a bare name ending in ".png"
    std::string png;      // the file's bytes
};

struct ImportResult {
    bool ok() const noexcept { return fault.empty() && !cancelled; }
    SmfModel model;                     // on success: at least one part, every count within 16 bits
    std::vector<EmbeddedImage> images;  // images the material lines name, to write beside the model
    std::vector<std::string> notes;     // what a verbose run tells: the animation taken, and so on
    std::string fault;                  // empty on success; else one line that says why
    bool cancelled = false;
};

// The file extensions (lower case, with the dot) that the importer reads.
std::vector<std::string> ImportExtensions();
// Whether path ends in one of them (any case).
bool IsImportable(const std::string& path);

// Reads the model file at path (UTF-8) into an SMF model with the given output header
// fields: header "C3DMODEL", version 4, every part's material from the file's material.
ImportResult ImportModel(const std::string& path, const ImportOptions& options = {});

} // namespace quorvel
