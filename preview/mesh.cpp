#include "preview/mesh.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "threads/thread_count.h"

namespace quorvel {

std::optional<int> GlBufferBytes(std::uint64_t floats) {
    constexpr std::uint64_t kMostBytes = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
    if (floats > kMostBytes / sizeof(float))
        return std::nullopt;
    return static_cast<int>(floats * sizeof(float));
}

bool GlCanHold(std::uint64_t corners) {
    constexpr std::uint64_t kFloatsPerCorner = 3;
    return corners <= std::numeric_limits<std::uint64_t>::max() / kFloatsPerCorner &&
           GlBufferBytes(corners * kFloatsPerCorner).has_value();
}

namespace {

// Below this many corners a thread of its own costs more than it saves.
constexpr std::size_t kCornersPerThread = 200'000;

// The vertices that every frame of the part holds. The reader gives every frame the part's
// vertex count; the smaller of the two is what may be read in any case.
std::size_t UsableVertices(const SmfPart& part) {
    std::size_t usable = part.vertexCount > 0 ? static_cast<std::size_t>(part.vertexCount) : 0;
    if (part.frames.empty())
        return 0;
    for (const SmfFrame& frame : part.frames)
        usable = std::min(usable, frame.vertices.size());
    return usable;
}

bool Inside(std::int16_t index, std::size_t usable) {
    return index >= 0 && static_cast<std::size_t>(index) < usable;
}

Vec3 Position(const SmfVertex& v) {
    return {v.x, v.y, v.z};
}

void Put(FloatArray& out, std::size_t corner, Vec3 value) {
    float* at = out.data() + corner * 3;
    at[0] = value.x;
    at[1] = value.y;
    at[2] = value.z;
}

} // namespace

MeshLayout LayOutMesh(const SmfModel& model) {
    MeshLayout layout;
    layout.parts.reserve(model.parts.size());
    std::size_t drawable = 0;
    for (const SmfPart& part : model.parts)
        drawable += part.faces.size();
    layout.corners.reserve(drawable * 3);
    layout.texCoords.reserve(drawable * 6);

    for (const SmfPart& part : model.parts) {
        MeshPart& drawn = layout.parts.emplace_back();
        drawn.firstCorner = layout.corners.size();
        layout.frameCount = std::max(layout.frameCount, static_cast<int>(part.frames.size()));

        const std::size_t usable = UsableVertices(part);
        for (const SmfFace& face : part.faces) {
            if (!Inside(face.v1, usable) || !Inside(face.v2, usable) || !Inside(face.v3, usable)) {
                ++layout.skippedFaces;
                continue;
            }
            for (const std::int16_t index : {face.v1, face.v2, face.v3}) {
                const SmfVertex& first = part.frames.front().vertices[static_cast<std::size_t>(index)];
                layout.corners.push_back(static_cast<std::uint16_t>(index));
                layout.texCoords.push_back(first.u);
                layout.texCoords.push_back(first.v);
            }
        }
        drawn.corners = layout.corners.size() - drawn.firstCorner;

        const Bounds bounds = PartBounds(part);
        if (!bounds.Empty()) {
            layout.bounds.Add(bounds.min);
            layout.bounds.Add(bounds.max);
        }
    }
    return layout;
}

std::size_t SkippedFaces(const SmfPart& part) {
    const std::size_t usable = UsableVertices(part);
    return static_cast<std::size_t>(std::count_if(part.faces.begin(), part.faces.end(), [&](const SmfFace& face) {
        return !Inside(face.v1, usable) || !Inside(face.v2, usable) || !Inside(face.v3, usable);
    }));
}

Bounds PartBounds(const SmfPart& part) {
    Bounds bounds;
    const std::size_t usable = UsableVertices(part);
    for (const SmfFrame& frame : part.frames)
        for (std::size_t i = 0; i < usable; ++i)
            bounds.Add(Position(frame.vertices[i]));
    return bounds;
}

namespace {

// The corners of one part at frame: every corner of its range written, with zeros where
// the frame cannot give them.
void FillPart(const SmfPart* part, const MeshPart& drawn, const MeshLayout& layout, std::size_t frame,
              FrameArrays& arrays) {
    const std::size_t end = drawn.firstCorner + drawn.corners;
    const std::vector<SmfVertex>* vertices = nullptr;
    if (part != nullptr && !part->frames.empty())
        vertices = &part->frames[std::min(frame, part->frames.size() - 1)].vertices;

    for (std::size_t c = drawn.firstCorner; c < end; c += 3) {
        // The layout checked every index against this model; a layout of another model
        // gets zeros rather than a read past the frame.
        if (vertices == nullptr || c + 3 > end || layout.corners[c] >= vertices->size() ||
            layout.corners[c + 1] >= vertices->size() || layout.corners[c + 2] >= vertices->size()) {
            for (std::size_t k = c; k < std::min(c + 3, end); ++k) {
                Put(arrays.positions, k, {});
                Put(arrays.normals, k, {});
            }
            continue;
        }
        const SmfVertex* corner[3] = {&(*vertices)[layout.corners[c]], &(*vertices)[layout.corners[c + 1]],
                                      &(*vertices)[layout.corners[c + 2]]};
        // The face's own normal, for corners whose normal in the file is zero; worked out
        // only when one needs it.
        bool faceNormalKnown = false;
        Vec3 faceNormal{0, 0, 1};
        for (std::size_t k = 0; k < 3; ++k) {
            const SmfVertex& v = *corner[k];
            Put(arrays.positions, c + k, Position(v));
            Vec3 normal{v.nx, v.ny, v.nz};
            if (normal == Vec3{}) {
                if (!faceNormalKnown) {
                    const Vec3 a = Position(*corner[0]);
                    const Vec3 cross = Cross(Position(*corner[1]) - a, Position(*corner[2]) - a);
                    const float length = Length(cross);
                    // A face without area draws nothing; any normal will do for it.
                    if (length > 0 && std::isfinite(length))
                        faceNormal = cross * (1.0F / length);
                    faceNormalKnown = true;
                }
                normal = faceNormal;
            }
            Put(arrays.normals, c + k, normal);
        }
    }
}

// Whether the parts' ranges lie one after another from corner 0 to the last, as LayOutMesh
// makes them; then every corner is written once.
bool Tiles(const MeshLayout& layout) {
    std::size_t next = 0;
    for (const MeshPart& part : layout.parts) {
        if (part.firstCorner != next)
            return false;
        next += part.corners;
    }
    return next == layout.CornerCount();
}

} // namespace

FrameArrays BuildFrame(const SmfModel& model, const MeshLayout& layout, int frame) {
    FrameArrays arrays;
    arrays.frame = std::max(frame, 0);
    const std::size_t corners = layout.CornerCount();
    arrays.positions.resize(corners * 3);
    arrays.normals.resize(corners * 3);
    // The arrays start unset; a layout of another shape gets zeros wherever no part writes,
    // and one thread, as its parts may share corners.
    const bool tiles = Tiles(layout);
    if (!tiles) {
        std::fill(arrays.positions.begin(), arrays.positions.end(), 0.0F);
        std::fill(arrays.normals.begin(), arrays.normals.end(), 0.0F);
    }

    const auto fill = [&](std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to; ++p) {
            MeshPart drawn = layout.parts[p];
            drawn.firstCorner = std::min(drawn.firstCorner, corners);
            drawn.corners = std::min(drawn.corners, corners - drawn.firstCorner);
            FillPart(p < model.parts.size() ? &model.parts[p] : nullptr, drawn, layout,
                     static_cast<std::size_t>(arrays.frame), arrays);
        }
    };

    // A large model is made by several threads, each a run of whole parts of about the same
    // number of corners: fresh memory touched for the first time costs most of the work.
    const std::size_t threads = tiles ? threads::ThreadsFor(corners / kCornersPerThread) : 1;
    std::vector<std::size_t> runs{0}; // where each thread's run of parts starts
    for (std::size_t t = 1; t < threads; ++t) {
        std::size_t to = runs.back();
        const std::size_t share = corners * t / threads;
        while (to < layout.parts.size() && layout.parts[to].firstCorner + layout.parts[to].corners <= share)
            ++to;
        if (to != runs.back())
            runs.push_back(to);
    }
    runs.push_back(layout.parts.size());
    threads::RunShares(runs.size() - 1, [&](std::size_t run) { fill(runs[run], runs[run + 1]); });
    return arrays;
}

} // namespace quorvel
