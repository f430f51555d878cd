// The in-memory form of one SMF model, exactly as the file gave it. Text fields hold the
// file's bytes so that a read followed by a write gives back the same bytes.
//
// The arrays are zero-based: the part numbered 1 in the program's texts is parts[0].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel {

struct SmfVertex {
    float x = 0, y = 0, z = 0;    // position
    float nx = 0, ny = 0, nz = 0; // normal
    float u = 0, v = 0;           // texture coordinates
    bool operator==(const SmfVertex&) const = default;
};

struct SmfFace {
    std::int16_t v1 = 0, v2 = 0, v3 = 0; // vertex indices as the file gives them
    bool operator==(const SmfFace&) const = default;
};

struct SmfFrame {
    std::vector<SmfVertex> vertices; // vertexCount of them once fully read
    bool operator==(const SmfFrame&) const = default;
};

struct SmfPart {
    std::string name;
    std::int16_t status = 0;
    std::int16_t partVersion = 0;
    std::int16_t vertexCount = 0;
    std::int16_t frameCount = 0;
    std::int16_t faceCount = 0;
    std::int16_t dummy = 0;
    std::string marker; // "v1" when the part carried the v4a marker
    float materialFactor = 0;
    float specularComponent = 0;
    float specularPower = 0;
    std::int16_t useTransparency = 0;
    std::int16_t useEnvMapping = 0;
    std::string textureName;
    std::string bumpName; // read from v4a files only; never written
    std::vector<SmfFrame> frames;
    std::vector<SmfFace> faces;
    bool operator==(const SmfPart&) const = default;
};

struct SmfModel {
    std::string header;       // the first item as written ("C3DMODEL" in any case)
    std::int16_t version = 0; // 2, 3, 4, or 5 for a v4a model
    std::int16_t partCount = 0;
    std::int16_t autoDetail = 0; // read from version 4 files only
    float pixelHeight = 0;       // read from version 4 files only
    std::vector<SmfPart> parts;
    bool operator==(const SmfModel&) const = default;
};

} // namespace quorvel
