#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "preview/mesh.h"
#include "preview/preview_texts.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

// A part whose vertex i of frame f lies at (i, f, 0) with the given normal.
SmfPart Part(int vertices, int frames, std::vector<SmfFace> faces, Vec3 normal = {0, 0, 1}) {
    SmfPart part;
    part.vertexCount = static_cast<std::int16_t>(vertices);
    part.frameCount = static_cast<std::int16_t>(frames);
    part.faceCount = static_cast<std::int16_t>(faces.size());
    for (int f = 0; f < frames; ++f) {
        SmfFrame& frame = part.frames.emplace_back();
        for (int i = 0; i < vertices; ++i)
            frame.vertices.push_back(SmfVertex{static_cast<float>(i), static_cast<float>(f), 0, normal.x,
                                               normal.y, normal.z, static_cast<float>(i) / 10, 0.5F});
    }
    part.faces = std::move(faces);
    return part;
}

SmfModel ModelOf(std::vector<SmfPart> parts) {
    SmfModel model;
    model.partCount = static_cast<std::int16_t>(parts.size());
    model.parts = std::move(parts);
    return model;
}

template <typename Array> Vec3 At(const Array& values, std::size_t corner) {
    return {values[corner * 3], values[corner * 3 + 1], values[corner * 3 + 2]};
}

TEST(Mesh, FacesWithAnIndexOutsideTheFrameAreSkippedAndCounted) {
    const SmfModel model = ModelOf({Part(4, 1,
                                         {{0, 1, 2},
                                          {-1, 1, 2},
                                          {0, 4, 2}, // the vertex count itself
                                          {0, 1, 32767},
                                          {-32768, 0, 1},
                                          {1, 2, 3}})});
    const MeshLayout layout = LayOutMesh(model);
    EXPECT_EQ(layout.skippedFaces, 4);
    EXPECT_EQ(layout.corners, (std::vector<std::uint16_t>{0, 1, 2, 1, 2, 3}));

    const FrameArrays frame = BuildFrame(model, layout, 0);
    ASSERT_EQ(frame.positions.size(), 18U);
    EXPECT_EQ(At(frame.positions, 5), (Vec3{3, 0, 0}));
    EXPECT_EQ(layout.texCoords[10], 0.3F);
}

TEST(Mesh, AVertexCountAboveTheVerticesReadLimitsTheFaces) {
    // A partly read model: the counts line promised more vertices than the frames hold, and
    // a part without frames at all.
    SmfPart shortPart = Part(3, 2, {{0, 1, 2}, {2, 3, 4}});
    shortPart.vertexCount = 5;
    shortPart.frames[1].vertices.pop_back();
    SmfPart noFrames = Part(3, 0, {{0, 1, 2}});
    const SmfModel model = ModelOf({shortPart, noFrames});

    const MeshLayout layout = LayOutMesh(model);
    EXPECT_EQ(layout.skippedFaces, 3);
    EXPECT_EQ(layout.CornerCount(), 0U);
    EXPECT_EQ(BuildFrame(model, layout, 1).positions.size(), 0U);
}

TEST(Mesh, ALayoutOfAnotherModelReadsNothingOutsideTheFrames) {
    const SmfModel big = ModelOf({Part(30, 1, {{27, 28, 29}, {0, 1, 2}})});
    const SmfModel small = ModelOf({Part(3, 1, {{0, 1, 2}})});
    const FrameArrays frame = BuildFrame(small, LayOutMesh(big), 0);
    ASSERT_EQ(frame.positions.size(), 18U);
    EXPECT_EQ(At(frame.positions, 0), (Vec3{}));        // left at zero
    EXPECT_EQ(At(frame.positions, 5), (Vec3{2, 0, 0})); // the face that fits
}

TEST(Mesh, ZeroNormalsTakeTheFaceNormal) {
    SmfPart part = Part(4, 1, {{0, 1, 2}, {0, 1, 3}}, {0, 0, 0});
    part.frames[0].vertices[2].y = 2;                      // (0,0) (1,0) (2,2): area, facing +z
    part.frames[0].vertices[3] = {2, 0, 0, 0, 1, 0, 0, 0}; // in line with the first two
    part.frames[0].vertices[1].nx = 0.5F;                  // one normal of the file's own
    const SmfModel model = ModelOf({part});
    const FrameArrays frame = BuildFrame(model, LayOutMesh(model), 0);

    EXPECT_EQ(At(frame.normals, 0), (Vec3{0, 0, 1}));
    EXPECT_EQ(At(frame.normals, 1), (Vec3{0.5F, 0, 0})); // kept as the file gives it
    EXPECT_EQ(At(frame.normals, 2), (Vec3{0, 0, 1}));
    // A face without area gets a usable normal, never an undefined one.
    for (std::size_t corner = 3; corner < 6; ++corner)
        EXPECT_TRUE(std::isfinite(Length(At(frame.normals, corner)))) << corner;
    EXPECT_EQ(At(frame.normals, 5), (Vec3{0, 1, 0}));
}

TEST(Mesh, FramesPartsAndBounds) {
    // Part 1 has three frames, part 2 one: frame 2 shows part 2's only frame.
    const SmfModel model = ModelOf({Part(3, 3, {{0, 1, 2}}), Part(4, 1, {{3, 2, 1}, {0, 1, 2}})});
    const MeshLayout layout = LayOutMesh(model);
    EXPECT_EQ(layout.frameCount, 3);
    ASSERT_EQ(layout.parts.size(), 2U);
    EXPECT_EQ(layout.parts[0].firstCorner, 0U);
    EXPECT_EQ(layout.parts[0].corners, 3U);
    EXPECT_EQ(layout.parts[1].firstCorner, 3U);
    EXPECT_EQ(layout.parts[1].corners, 6U);
    // The box of every frame, so that the camera stays put while the model plays.
    EXPECT_EQ(layout.bounds.min, (Vec3{0, 0, 0}));
    EXPECT_EQ(layout.bounds.max, (Vec3{3, 2, 0}));

    const FrameArrays frame2 = BuildFrame(model, layout, 2);
    EXPECT_EQ(frame2.frame, 2);
    EXPECT_EQ(At(frame2.positions, 1), (Vec3{1, 2, 0}));
    EXPECT_EQ(At(frame2.positions, 3), (Vec3{3, 0, 0}));
    // Frames past the last and before the first.
    EXPECT_EQ(At(BuildFrame(model, layout, 99).positions, 1), (Vec3{1, 2, 0}));
    EXPECT_EQ(At(BuildFrame(model, layout, -1).positions, 1), (Vec3{1, 0, 0}));
}

TEST(Mesh, AReadFixtureLaysOutEveryFace) {
    const SmfModel model = test::FixtureModel({{"Body", 3, 2, 4}, {"Arm", 5, 1, 2}});
    const MeshLayout layout = LayOutMesh(model);
    EXPECT_EQ(layout.skippedFaces, 0);
    EXPECT_EQ(layout.CornerCount(), 18U);
    EXPECT_EQ(layout.frameCount, 2);
}

} // namespace
} // namespace quorvel

namespace quorvel {
namespace {

// OpenGL takes buffer sizes as a signed int of bytes: a count past it is refused rather than
// wrapped into a small or negative size.
TEST(GlBuffers, SizesAreCountedWideAndRefusedPastAnInt) {
    constexpr std::uint64_t kIntMax = 2147483647;
    struct Case {
        std::uint64_t floats;
        std::optional<int> bytes;
    };
    const std::vector<Case> cases{
        {0, 0},
        {3, 12},
        {kIntMax / 4, static_cast<int>(kIntMax / 4 * 4)},
        {kIntMax / 4 + 1, std::nullopt},
        {std::uint64_t{1} << 62, std::nullopt}, // times four wraps a 64-bit count to 0
    };
    for (const Case& each : cases)
        EXPECT_EQ(GlBufferBytes(each.floats), each.bytes) << each.floats;
}

TEST(GlBuffers, AModelFitsUpToAboutOneHundredAndSeventyEightMillionCorners) {
    constexpr std::uint64_t kMostCorners = 2147483647 / 12; // 178,956,970
    struct Case {
        std::uint64_t corners;
        bool fits;
    };
    const std::vector<Case> cases{{0, true},
                                  {kMostCorners, true},
                                  {kMostCorners + 1, false},
                                  {std::uint64_t{1} << 63, false}, // three times it wraps
                                  {std::numeric_limits<std::uint64_t>::max(), false}};
    for (const Case& each : cases)
        EXPECT_EQ(GlCanHold(each.corners), each.fits) << each.corners;
}

TEST(GlBuffers, TheRefusalNamesTheFaces) {
    EXPECT_EQ(TooLargeToDrawText(600'000'000),
              "Too large to draw: 200000000 faces, more than OpenGL takes in one buffer");
}

} // namespace
} // namespace quorvel
