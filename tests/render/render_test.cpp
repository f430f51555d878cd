// The offscreen renderer's parts that need no context: PNG files, the triangle budget and the
// framing.
#include <gtest/gtest.h>

#include <cmath>

#include "model/read_file.h"
#include "preview/view_matrix.h"
#include "render/png_file.h"
#include "render/render_model.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

RgbaImage Pattern(int width, int height) {
    RgbaImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                image.pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * 13 + c * 61) & 0xFF));
    return image;
}

// Sizes around the edges of the encoder's deflate blocks of 65535 bytes.
TEST(PngFile, WritesWhatLibpngReadsBack) {
    if (!CanReadPng())
        GTEST_SKIP() << "this build reads no PNG files";
    test::TempDir folder;
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{128, 128}, std::pair{257, 255}}) {
        const RgbaImage image = Pattern(width, height);
        test::WriteBytes(folder / "p.png", EncodePng(image));
        const std::optional<RgbaImage> read = ReadPng(folder / "p.png", 1U << 20U);
        ASSERT_TRUE(read.has_value()) << width << "x" << height;
        EXPECT_EQ(read->width, width);
        EXPECT_EQ(read->height, height);
        EXPECT_EQ(read->pixels, image.pixels) << width << "x" << height;
    }
}

TEST(PngFile, StartsWithTheSignatureAndHeader) {
    const std::string png = EncodePng(Pattern(300, 2));
    ASSERT_GE(png.size(), 33U);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // width 300, height 2, 8 bits, RGBA
    EXPECT_EQ(png.substr(16, 10), std::string("\0\0\x01\x2c\0\0\0\x02\x08\x06", 10));
    EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND");
}

TEST(PngFile, RefusesWhatIsNoPngOrTooLarge) {
    if (!CanReadPng())
        GTEST_SKIP() << "this build reads no PNG files";
    test::TempDir folder;
    test::WriteBytes(folder / "not.png", "BM not a png at all");
    EXPECT_FALSE(ReadPng(folder / "not.png", 1U << 20U).has_value());
    EXPECT_FALSE(ReadPng(folder / "missing.png", 1U << 20U).has_value());
    test::WriteBytes(folder / "big.png", EncodePng(Pattern(20, 20)));
    EXPECT_FALSE(ReadPng(folder / "big.png", 399).has_value());
    EXPECT_TRUE(ReadPng(folder / "big.png", 400).has_value());
}

// A layout of parts with these many triangles, the corners numbered in order.
MeshLayout Layout(std::initializer_list<std::size_t> triangles) {
    MeshLayout layout;
    for (const std::size_t count : triangles) {
        layout.parts.push_back({layout.corners.size(), count * 3});
        for (std::size_t c = 0; c < count * 3; ++c) {
            layout.corners.push_back(static_cast<std::uint16_t>(layout.corners.size()));
            layout.texCoords.push_back(static_cast<float>(layout.corners.size()));
            layout.texCoords.push_back(0);
        }
    }
    return layout;
}

TEST(ThinLayout, KeepsEveryNthTriangleOfEachPart) {
    struct Case {
        std::size_t budget;
        std::vector<std::size_t> kept;   // triangles of each part after
        std::vector<std::uint16_t> firstCorners; // the first corner of each part's first triangle kept
    };
    const Case cases[] = {
        {0, {10, 4}, {0, 30}},  // no budget
        {14, {10, 4}, {0, 30}}, // within it
        {7, {5, 2}, {0, 30}},   // every second
        {4, {3, 1}, {0, 30}},   // every fourth: 0, 4 and 8 of ten, 0 of four
        {1, {1, 1}, {0, 30}},
    };
    for (const Case& c : cases) {
        MeshLayout layout = Layout({10, 4});
        ThinLayout(layout, c.budget);
        ASSERT_EQ(layout.parts.size(), 2U);
        std::vector<std::size_t> kept;
        std::size_t next = 0;
        for (std::size_t p = 0; p < 2; ++p) {
            kept.push_back(layout.parts[p].corners / 3);
            EXPECT_EQ(layout.parts[p].firstCorner, next) << "budget " << c.budget;
            next += layout.parts[p].corners;
            EXPECT_EQ(layout.corners[layout.parts[p].firstCorner], c.firstCorners[p]) << "budget " << c.budget;
        }
        EXPECT_EQ(layout.CornerCount(), next);
        EXPECT_EQ(layout.texCoords.size(), next * 2);
        EXPECT_EQ(kept, c.kept) << "budget " << c.budget;
    }
}

TEST(ThinLayout, KeepsTheCornersOfTheTrianglesItKeeps) {
    MeshLayout layout = Layout({6});
    ThinLayout(layout, 3);
    const std::vector<std::uint16_t> corners{0, 1, 2, 6, 7, 8, 12, 13, 14};
    EXPECT_EQ(layout.corners, corners);
    EXPECT_EQ(layout.texCoords[2 * 3], 7.0F); // the texture coordinates moved with their corner
}

// Where a point lands in the picture, from -1 to 1 across and up, and its depth.
Vec3 Projected(const Mat4& m, Vec3 p) {
    const auto row = [&](int r) {
        const auto at = [&](int column) { return m[static_cast<std::size_t>(column * 4 + r)]; };
        return at(0) * p.x + at(1) * p.y + at(2) * p.z + at(3);
    };
    const float w = row(3);
    return {row(0) / w, row(1) / w, row(2) / w};
}

TEST(ViewProjection, PutsTheTargetInTheMiddleAndUpAndRightWhereTheyBelong) {
    OrbitCamera camera;
    Bounds bounds;
    bounds.Add({-1, 0, -2});
    bounds.Add({3, 2, 2});
    camera.Fit(bounds);
    camera.Aim(35, 25);
    const Mat4 m = ViewProjection(camera, 400, 300);
    const Vec3 centre = Projected(m, camera.Target());
    EXPECT_NEAR(centre.x, 0, 1e-5);
    EXPECT_NEAR(centre.y, 0, 1e-5);
    const Vec3 above = Projected(m, camera.Target() + camera.Up() * 0.5F);
    EXPECT_NEAR(above.x, 0, 1e-5);
    EXPECT_GT(above.y, 0.1F);
    const Vec3 right = Projected(m, camera.Target() + Cross(camera.Target() - camera.Eye(), camera.Up()) * 0.1F);
    EXPECT_GT(right.x, 0.1F);
    EXPECT_NEAR(right.y, 0, 1e-5);
    // The clip planes map to the two ends of the depth range.
    const Vec3 forward = (camera.Target() - camera.Eye()) * (1.0F / camera.Distance());
    EXPECT_NEAR(Projected(m, camera.Eye() + forward * camera.Near()).z, -1, 1e-4);
    EXPECT_NEAR(Projected(m, camera.Eye() + forward * camera.Far()).z, 1, 1e-3);
}

SmfModel BoxWalk() {
    ReadResult read = ReadModelFile(test::DataPath("box_walk.smf"));
    EXPECT_TRUE(read.ok()) << read.fault;
    return std::move(read.model);
}

TEST(FramingCamera, FitsThePartAskedForAndThePictureShape) {
    const SmfModel model = BoxWalk();
    const MeshLayout layout = LayOutMesh(model);
    PictureRequest request;
    request.width = 200;
    request.height = 200;
    const OrbitCamera whole = FramingCamera(model, layout, request);
    EXPECT_EQ(whole.Target(), layout.bounds.Centre());
    request.part = 1; // the lid, over both its frames: from x -0.5 to 2, y 1 to 2
    const OrbitCamera lid = FramingCamera(model, layout, request);
    EXPECT_EQ(lid.Target(), (Vec3{0.75F, 1.5F, 0}));
    EXPECT_LT(lid.Distance(), whole.Distance());
    request.width = 100; // narrower than high: further back, so that the width holds the sphere
    EXPECT_GT(FramingCamera(model, layout, request).Distance(), lid.Distance() * 1.5F);
}

} // namespace
} // namespace quorvel
