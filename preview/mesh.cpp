#include "preview/mesh.h"

#include <algorithm>

namespace quorvel {

namespace {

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

void Put(std::vector<float>& out, std::size_t corner, Vec3 value) {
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

        for (const SmfFrame& frame : part.frames)
            for (std::size_t i = 0; i < usable; ++i)
                layout.bounds.Add(Position(frame.vertices[i]));
    }
    return layout;
}

FrameArrays BuildFrame(const SmfModel& model, const MeshLayout& layout, int frame) {
    FrameArrays arrays;
    arrays.frame = std::max(frame, 0);
    arrays.positions.resize(layout.CornerCount() * 3);
    arrays.normals.resize(layout.CornerCount() * 3);

    const std::size_t parts = std::min(model.parts.size(), layout.parts.size());
    for (std::size_t p = 0; p < parts; ++p) {
        const SmfPart& part = model.parts[p];
        const MeshPart& drawn = layout.parts[p];
        if (drawn.corners == 0 || part.frames.empty())
            continue;
        const std::size_t shown = std::min(static_cast<std::size_t>(arrays.frame), part.frames.size() - 1);
        const std::vector<SmfVertex>& vertices = part.frames[shown].vertices;
        const std::size_t end = std::min(drawn.firstCorner + drawn.corners, layout.CornerCount());

        for (std::size_t c = drawn.firstCorner; c + 3 <= end; c += 3) {
            // The layout checked every index against this model; a layout of another model
            // leaves its corners at zero rather than read past the frame.
            if (layout.corners[c] >= vertices.size() || layout.corners[c + 1] >= vertices.size() ||
                layout.corners[c + 2] >= vertices.size())
                continue;
            const SmfVertex* corner[3] = {&vertices[layout.corners[c]], &vertices[layout.corners[c + 1]],
                                          &vertices[layout.corners[c + 2]]};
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
    return arrays;
}

} // namespace quorvel
