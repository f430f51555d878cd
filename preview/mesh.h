// A model as triangle arrays for the preview: which faces can be drawn, where their corners
// go, and the positions and normals of one frame.
//
// The face indices of a file are carried unchanged everywhere else in the program. Here they
// are taken as vertex numbers from 0 into the part's frame; a face with an index outside the
// frame is left out and counted, so that nothing in a file makes the preview read outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "model/records.h"
#include "preview/geometry.h"

namespace quorvel {

// The triangles of one part: a range of corners in the arrays, three per face drawn.
struct MeshPart {
    std::size_t firstCorner = 0;
    std::size_t corners = 0;
};

// What stays the same from frame to frame, so that a frame change replaces only the
// positions and normals.
struct MeshLayout {
    std::vector<MeshPart> parts;        // one for each part of the model, in order
    std::vector<std::uint16_t> corners; // the vertex number of each corner, parts in order
    std::vector<float> texCoords;       // u, v of each corner, from the part's first frame
    Bounds bounds;                      // every vertex of every frame that faces may use
    int frameCount = 0;                 // the most frames of any part
    int skippedFaces = 0;               // faces with an index outside their part's frame

    std::size_t CornerCount() const { return corners.size(); }
};

// Leaves the elements of a resize unset, for arrays whose every element is written before it
// is read: for a large model, touching fresh memory twice would double the work.
template <typename T> struct UnsetAllocator : std::allocator<T> {
    template <typename U> struct rebind { using other = UnsetAllocator<U>; };
    UnsetAllocator() = default;
    template <typename U> explicit UnsetAllocator(const UnsetAllocator<U>& /*other*/) noexcept {}
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};
using FloatArray = std::vector<float, UnsetAllocator<float>>;

// The corners of one frame.
struct FrameArrays {
    int frame = 0;
    FloatArray positions; // x, y, z of each corner
    FloatArray normals;   // x, y, z of each corner; the face's where the file's is zero
};

// The size in bytes of a buffer of that many floats as OpenGL is handed it (a signed int), or
// nothing when it is larger than an int holds. Counted in a wide type, so that no count wraps.
std::optional<int> GlBufferBytes(std::uint64_t floats);

// Whether the view's buffers can hold a model of that many corners: three floats a corner for
// positions and for normals, the largest of its buffers. Past about 178 million they cannot.
bool GlCanHold(std::uint64_t corners);

// The box around every vertex of every frame of the part that faces may use.
Bounds PartBounds(const SmfPart& part);

// The faces of the part that the preview leaves out: those with an index outside its frames.
std::size_t SkippedFaces(const SmfPart& part);

// The faces of every part checked against its frames, and the bounds of all frames.
MeshLayout LayOutMesh(const SmfModel& model);

// Positions and normals of frame (from 0) for a layout made from the same model. A part with
// fewer frames shows its last one; a frame below 0 counts as 0.
FrameArrays BuildFrame(const SmfModel& model, const MeshLayout& layout, int frame);

} // namespace quorvel
