// The model the preview and render benchmarks draw: a wavy sheet of any number of triangles.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "model/records.h"

namespace quorvel {

// A wavy sheet cut into parts of at most 32767 faces, as the 16-bit counts allow, with two
// frames; every vertex has a normal of its own but one in eight, which takes its face's.
inline std::shared_ptr<const SmfModel> MakeSheetModel(std::int64_t triangles) {
    constexpr std::int64_t kRowTriangles = 240;
    constexpr int kColumns = 120; // kRowTriangles / 2 squares a row
    constexpr int kRowsPerPart = 128;
    auto model = std::make_shared<SmfModel>();
    model->header = "C3DMODEL";
    model->version = 4;
    std::int64_t left = triangles;
    for (int p = 0; left > 0; ++p) {
        SmfPart& part = model->parts.emplace_back();
        const int rows = static_cast<int>(
            std::min<std::int64_t>(kRowsPerPart, (left + kRowTriangles - 1) / kRowTriangles));
        part.vertexCount = static_cast<std::int16_t>((rows + 1) * (kColumns + 1));
        part.frameCount = 2;
        for (int f = 0; f < 2; ++f) {
            SmfFrame& frame = part.frames.emplace_back();
            for (int r = 0; r <= rows; ++r)
                for (int c = 0; c <= kColumns; ++c) {
                    const float x = static_cast<float>(c) * 0.1F;
                    const float y = static_cast<float>(p * kRowsPerPart + r) * 0.1F;
                    const float z = std::sin(x + y + static_cast<float>(f)) * 0.2F;
                    const bool own = (r * (kColumns + 1) + c) % 8 != 0;
                    frame.vertices.push_back(SmfVertex{x, y, z, 0, 0, own ? 1.0F : 0.0F, 0, 0});
                }
        }
        for (int r = 0; r < rows && left > 0; ++r)
            for (int c = 0; c < kColumns && left > 0; ++c) {
                const auto a = static_cast<std::int16_t>(r * (kColumns + 1) + c);
                const auto b = static_cast<std::int16_t>(a + 1);
                const auto d = static_cast<std::int16_t>(a + kColumns + 1);
                part.faces.push_back({a, b, static_cast<std::int16_t>(d + 1)});
                if (--left > 0)
                    part.faces.push_back({a, static_cast<std::int16_t>(d + 1), d});
                --left;
            }
        part.faceCount = static_cast<std::int16_t>(part.faces.size());
    }
    model->partCount = static_cast<std::int16_t>(model->parts.size());
    return model;
}

} // namespace quorvel
