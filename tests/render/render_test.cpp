// The offscreen renderer's parts that need no context: PNG files, the triangle budget and the
// framing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string_view>

#include "model/read_file.h"
#include "preview/view_matrix.h"
#include "render/png_file.h"
#include "render/render_model.h"
#include "render/texture_file.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

// Checks the renderer's plain-data steps on inputs small enough to work out by hand. Generated
// pictures go through a PNG writer to a temporary file and back through the reader; sample
// textures are read at chosen pixels and at their exact size limit. Triangle lists with numbered
// corners go through the thinning, so a lost or moved corner shows by its number. Camera matrices
// are judged by where known points land. Tests that need a decoder skip themselves when the build
// has none.
RgbaImage Pattern(int width, int height) {
    RgbaImage image{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                image.pixels.push_back(static_cast<std::uint8_t>((x * 7 + y * 13 + c * 61) & 0xFF));
    return image;
}

// Both writers, at sizes around the edges of the stored writer's deflate blocks of 65535 bytes.
TEST(PngFile, WritesWhatLibpngReadsBack) {
    if (!CanReadPng())
        GTEST_SKIP() << "this build reads no PNG files";
    test::TempDir folder;
    for (const auto& [name, encode] : {std::pair{"compressed", &EncodePng}, std::pair{"stored", &StoredPng}}) {
        // A PNG row is a filter byte and 4 bytes a pixel, so 128 x 128 makes 128 * 513 = 65664
        // bytes, 129 past one full block, and 257 x 255 makes 255 * 1029 = 262395, 255 past four
        // full blocks.
        for (const auto& [width, height] : {std::pair{1, 1}, std::pair{3, 2}, std::pair{128, 128}, std::pair{257, 255}}) {
            const RgbaImage image = Pattern(width, height);
            test::WriteBytes(folder / "p.png", encode(image));
            const std::optional<RgbaImage> read = ReadPng(folder / "p.png", 1U << 20U);
            ASSERT_TRUE(read.has_value()) << name << " " << width << "x" << height;
            EXPECT_EQ(read->width, width);
            EXPECT_EQ(read->height, height);
            EXPECT_EQ(read->pixels, image.pixels) << name << " " << width << "x" << height;
        }
    }
}

TEST(PngFile, CompressesWhereLibpngIsThere) {
    if (!CanReadPng())
        GTEST_SKIP() << "this build writes stored PNG files only";
    // A thumbnail is mostly transparent background: such a picture shrinks to a small part.
    RgbaImage image{256, 256, std::vector<std::uint8_t>(256U * 256U * 4U, 0)};
    // The marks start at byte 131072, the beginning of row 128, and their 4000 bytes cover not
    // quite four rows of 1024 bytes.
    for (std::size_t at = 0; at < 4000; ++at)
        image.pixels[image.pixels.size() / 2 + at] = static_cast<std::uint8_t>(at * 37);
    const std::size_t raw = image.pixels.size();
    EXPECT_GT(StoredPng(image).size(), raw);
    EXPECT_LT(EncodePng(image).size(), raw / 20);
}

TEST(PngFile, StartsWithTheSignatureAndHeader) {
    const std::string png = EncodePng(Pattern(300, 2));
    // The signature takes 8 bytes and the header chunk 25: length 4, type 4, data 13 and checksum
    // 4.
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
    // The limit counts pixels, not bytes, and includes its own value: 20 x 20 = 400 is refused at
    // 399 and read at 400.
    EXPECT_FALSE(ReadPng(folder / "big.png", 399).has_value());
    EXPECT_TRUE(ReadPng(folder / "big.png", 400).has_value());
}

// The red and white checker of lid.png, in each format: 16 by 16 pixels, red at the top left.
TEST(TextureFile, ReadsPngJpegBmpAndTga) {
    if (!CanReadTextures())
        GTEST_SKIP() << "this build reads no textures";
    struct Case {
        const char* file;
        int tolerance; // JPEG's loss
    };
    for (const Case& c : {Case{"lid.png", 0}, Case{"lid.jpg", 24}, Case{"lid.bmp", 0}, Case{"lid.tga", 0}}) {
        if (std::string_view(c.file).ends_with(".jpg") && !CanReadJpeg())
            continue;
        const std::optional<RgbaImage> image = ReadTexture(test::DataPath(c.file), 1U << 20U);
        ASSERT_TRUE(image.has_value()) << c.file;
        EXPECT_EQ(image->width, 16) << c.file;
        EXPECT_EQ(image->height, 16) << c.file;
        const auto expect = [&](int x, int y, std::array<int, 4> rgba) {
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(image->At(x, y)[k], rgba[k], c.tolerance) << c.file << " at " << x << "," << y;
        };
        // The points fit squares of 4 pixels, red where column plus row is even: (6, 13) lies in
        // square (1, 3). A picture read upside down would show white at (1, 1), and one with red
        // and blue swapped would fail at the red points.
        expect(1, 1, {0xDC, 0x28, 0x28, 255});
        expect(6, 1, {255, 255, 255, 255});
        expect(6, 13, {0xDC, 0x28, 0x28, 255});
        expect(14, 9, {255, 255, 255, 255});
    }
}

TEST(TextureFile, RefusesWhatItCannotReadOrIsTooLarge) {
    if (!CanReadTextures())
        GTEST_SKIP() << "this build reads no textures";
    test::TempDir folder;
    const std::string jpeg = test::ReadBytes(test::DataPath("lid.jpg"));
    // Its first Huffman table claiming 16 x 255 codes, more than a table holds.
    std::string bogusTable = jpeg;
    // FF C4 marks a Huffman table. Two length bytes and one byte for class and number follow, so
    // the 16 code counts start 5 bytes from here.
    const std::size_t table = bogusTable.find("\xFF\xC4");
    // Without this stop, npos + 5 would wrap round to 4 and the replacement would damage other
    // bytes.
    ASSERT_NE(table, std::string::npos);
    bogusTable.replace(table + 5, 16, std::string(16, '\xFF'));
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"text.jpg", "not a picture at all"},
        {"empty.bmp", ""},
        {"cut.jpg", jpeg.substr(0, 40)},                                 // its header ends early
        {"table.jpg", bogusTable},
        {"png.tga", std::string("\x89PNG\r\n\x1a\n", 8) + "then nothing"}, // a signature alone
    };
    for (const Case& c : cases) {
        test::WriteBytes(folder / c.name, c.bytes);
        EXPECT_FALSE(ReadTexture(folder / c.name, 1U << 20U).has_value()) << c.name;
    }
    EXPECT_FALSE(ReadTexture(folder / "missing.tga", 1U << 20U).has_value());
    for (const char* file : {"lid.png", "lid.jpg", "lid.bmp", "lid.tga"}) {
        if (std::string_view(file).ends_with(".jpg") && !CanReadJpeg())
            continue;
        EXPECT_FALSE(ReadTexture(test::DataPath(file), 255).has_value()) << file;
        EXPECT_TRUE(ReadTexture(test::DataPath(file), 256).has_value()) << file;
    }
}

TEST(MakeRenderable, GivesAPartWhoseTextureCannotBeReadNone) {
    if (!CanReadTextures())
        GTEST_SKIP() << "this build reads no textures";
    test::TempDir folder;
    test::WriteBytes(folder / "lid.bmp", test::ReadBytes(test::DataPath("lid.bmp")));
    test::WriteBytes(folder / "broken.jpg", "JFIF, or so it says");
    const std::string model = folder / "m.smf";
    test::WriteBytes(model, test::SmfText({{"Read", 3, 1, 1, "lid.bmp"}, {"Broken", 3, 1, 1, "broken.jpg"},
                                           {"Missing", 3, 1, 1, "none.tga"}, {"Again", 3, 1, 1, "lid.bmp"}}));
    const ReadResult read = ReadModelFile(model);
    ASSERT_TRUE(read.ok()) << read.fault;
    const RenderableModel renderable = MakeRenderable(read.model, model, 0);
    ASSERT_EQ(renderable.textures.size(), 4U);
    ASSERT_NE(renderable.textures[0], nullptr);
    EXPECT_EQ(renderable.textures[0]->width, 16);
    // A texture that cannot be read leaves a null entry, so an index into textures still matches
    // the part's index.
    EXPECT_EQ(renderable.textures[1], nullptr);
    EXPECT_EQ(renderable.textures[2], nullptr);
    EXPECT_EQ(renderable.textures[3], renderable.textures[0]) << "one file, read once";
}

// A layout of parts with these many triangles, the corners numbered in order.
MeshLayout Layout(std::initializer_list<std::size_t> triangles) {
    MeshLayout layout;
    for (const std::size_t count : triangles) {
        // The part is entered before its corners, while the size of corners is still the index of
        // its first one: {10, 4} gives parts starting at 0 and 30.
        layout.parts.push_back({layout.corners.size(), count * 3});
        for (std::size_t c = 0; c < count * 3; ++c) {
            layout.corners.push_back(static_cast<std::uint16_t>(layout.corners.size()));
            // The corner is already in the list here, so its first coordinate is its number plus
            // one: corner 6 carries 7.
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
    // The step between kept triangles fits 14 over the budget, rounded up: 14 / 4 = 3.5 becomes 4.
    // Budget 1 still leaves two triangles, because each part keeps its first, so the result can
    // exceed the budget.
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
            // The kept corners must lie without gaps. With budget 4 the parts hold 9 and 3
            // corners, so the second starts at index 9, yet the corner found there still has its
            // old number, 30.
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
    // Index 6 belongs to the fourth corner kept, which was corner 6 and so carries 7; had the
    // coordinates stayed in place, it would be 4.
    EXPECT_EQ(layout.texCoords[2 * 3], 7.0F); // the texture coordinates moved with their corner
}

// Where a point lands in the picture, from -1 to 1 across and up, and its depth.
Vec3 Projected(const Mat4& m, Vec3 p) {
    // The matrix is stored by columns, so row r is spread over elements r, r + 4, r + 8 and r +
    // 12.
    const auto row = [&](int r) {
        const auto at = [&](int column) { return m[static_cast<std::size_t>(column * 4 + r)]; };
        return at(0) * p.x + at(1) * p.y + at(2) * p.z + at(3);
    };
    // Dividing by w makes the perspective, so the point must not lie where w is zero.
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
    // Forward crossed with up points to the viewer's right in a right-handed space; the other
    // order would make x negative. The product grows with the eye's distance, so the offset is a
    // fraction of it.
    const Vec3 right = Projected(m, camera.Target() + Cross(camera.Target() - camera.Eye(), camera.Up()) * 0.1F);
    EXPECT_GT(right.x, 0.1F);
    EXPECT_NEAR(right.y, 0, 1e-5);
    // The clip planes map to the two ends of the depth range.
    const Vec3 forward = (camera.Target() - camera.Eye()) * (1.0F / camera.Distance());
    // forward has length 1, so Near and Far are distances along it from the eye.
    EXPECT_NEAR(Projected(m, camera.Eye() + forward * camera.Near()).z, -1, 1e-4);
    EXPECT_NEAR(Projected(m, camera.Eye() + forward * camera.Far()).z, 1, 1e-3);
}

// EXPECT stands here because ASSERT returns without a value and would not compile in a function
// that returns a model. A failed read therefore fails the test but still hands back the model that
// the result holds.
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
    // Half the width halves the tangent of the half angle across, which asks for up to twice the
    // distance; 1.5 leaves room below that.
    EXPECT_GT(FramingCamera(model, layout, request).Distance(), lid.Distance() * 1.5F);
}

} // namespace
} // namespace quorvel
