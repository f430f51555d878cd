// Imports of the files that Blender made (tests/interchange/make_fixtures.py), compared with
// what Blender itself evaluated for the same scenes (expected.json beside them).
#include "interchange/import_model.h"
#include "interchange/png_image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include <assimp/texture.h>
#include <nlohmann/json.hpp>

#include "render/png_file.h"
#include "render/texture_file.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using Point = std::array<double, 3>;

std::string Fixture(const std::string& name) { return test::DataPath("interchange/" + name); }

// The file is read on the first call and kept for the rest of the run, so references into it stay
// valid. If it cannot be opened, the parse throws on the empty input and the calling test fails.
const nlohmann::json& Expected() {
    static const nlohmann::json expected = [] {
        std::ifstream in(Fixture("expected.json"));
        return nlohmann::json::parse(in);
    }();
    return expected;
}

// How a format's world lies against Blender's (Z up, metres): Blender's glTF, OBJ and FBX
// exporters turn Y up, FBX's in centimetres; COLLADA, STL and PLY keep Z up.
struct Axes {
    bool yUp = false;
    // Units of the file to one metre of Blender's.
    double unit = 1.0;
};

// Y up is Z up turned a quarter about X, (x, y, z) to (x, z, -y); the minus sign keeps the scene
// from being mirrored. Blender's (1, 2, 3) becomes (100, 300, -200) with kFbx and stays (1, 2, 3)
// with kZUp.
Point ToFile(const nlohmann::json& blender, const Axes& axes) {
    const double x = blender[0], y = blender[1], z = blender[2];
    return axes.yUp ? Point{x * axes.unit, z * axes.unit, -y * axes.unit} : Point{x * axes.unit, y * axes.unit, z * axes.unit};
}

double Distance(const Point& a, const Point& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// Every point of one set has a point of the other within tolerance, both ways: the vertices of
// the two are the same places, however often a seam repeats one.
void ExpectSamePlaces(const std::vector<Point>& got, const std::vector<Point>& expected, double tolerance,
                      const std::string& what) {
    // With both sets empty the two loops below would pass without comparing a thing. A failure
    // here leaves only this helper; the calling test goes on.
    ASSERT_FALSE(got.empty()) << what;
    const auto nearest = [](const Point& p, const std::vector<Point>& in) {
        // An empty set leaves the distance infinite, which no tolerance allows.
        double best = INFINITY;
        for (const Point& q : in)
            best = std::min(best, Distance(p, q));
        return best;
    };
    // Neither loop is enough alone: a model that lost half its vertices would pass the second, and
    // one with stray vertices would pass the first.
    for (const Point& p : expected)
        EXPECT_LE(nearest(p, got), tolerance) << what << ": Blender's (" << p[0] << ", " << p[1] << ", " << p[2] << ") missing";
    for (const Point& p : got)
        EXPECT_LE(nearest(p, expected), tolerance) << what << ": (" << p[0] << ", " << p[1] << ", " << p[2] << ") is not Blender's";
}

// An empty part name takes the vertices of the whole model. Otherwise the name must match exactly,
// so "Field" does not take in "Field_2". A part with too few frames throws from at() and fails the
// test.
std::vector<Point> Positions(const SmfModel& model, std::size_t frame, const std::string& part = {}) {
    std::vector<Point> points;
    for (const SmfPart& p : model.parts)
        if (part.empty() || p.name == part)
            for (const SmfVertex& v : p.frames.at(frame).vertices)
                points.push_back(Point{v.x, v.y, v.z});
    return points;
}

// The JSON is nested as scene, "frames", frame index from 0, object name, then a list of [x, y,
// z]. The scene and the frame must be in it, because operator[] on a const json neither adds nor
// checks for a missing key. The points come out in the file's axes and units, ready to compare
// with Positions.
std::vector<Point> ExpectedPositions(const std::string& scene, std::size_t frame, const Axes& axes,
                                     const std::string& object = {}) {
    std::vector<Point> points;
    for (const auto& [name, vertices] : Expected()[scene]["frames"][frame].items())
        if (object.empty() || name == object)
            for (const auto& v : vertices)
                points.push_back(ToFile(v, axes));
    return points;
}

std::set<std::string> PartNames(const SmfModel& model) {
    std::set<std::string> names;
    for (const SmfPart& part : model.parts)
        names.insert(part.name);
    return names;
}

// The reference points into the model, which must outlive it. When names repeat, the first part
// wins; a missing name throws, which gtest reports as a failure of the running test.
const SmfPart& PartNamed(const SmfModel& model, const std::string& name) {
    for (const SmfPart& part : model.parts)
        if (part.name == name)
            return part;
    throw std::runtime_error("no part " + name);
}

constexpr Axes kYUp{true, 1.0};
constexpr Axes kZUp{false, 1.0};
constexpr Axes kFbx{true, 100.0};

struct StillCase {
    const char* file;
    Axes axes;
    bool objects; // the format keeps objects apart, with their names and textures
};

// Each StillCase is the same scene of two objects in another format, so one test body holds them
// all to the same numbers.
class TwoObjects : public ::testing::TestWithParam<StillCase> {};

TEST_P(TwoObjects, GivesBlendersWorldPositionsNamesAndTextures) {
    const StillCase& c = GetParam();
    const ImportResult imported = ImportModel(Fixture(c.file));
    ASSERT_TRUE(imported.ok()) << imported.fault;
    const SmfModel& model = imported.model;
    EXPECT_EQ(model.header, "C3DMODEL");
    for (const SmfPart& part : model.parts) {
        EXPECT_EQ(part.frameCount, 1);
        EXPECT_EQ(part.frames.size(), 1U);
        // The counts stored in a part are 16-bit and separate from its vectors, so each must be
        // checked against the vector it describes.
        EXPECT_EQ(part.vertexCount, static_cast<std::int16_t>(part.frames[0].vertices.size()));
        EXPECT_EQ(part.faceCount, static_cast<std::int16_t>(part.faces.size()));
        for (const SmfVertex& v : part.frames[0].vertices) // made where the file has none (STL)
            EXPECT_NEAR(std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz), 1.0, 1e-4) << part.name;
    }
    // A cube of 6 squares and a six-sided cylinder of 6 squares and two hexagons: 32 triangles.
    int faces = 0;
    for (const SmfPart& part : model.parts)
        faces += part.faceCount;
    // A square gives 2 triangles and a hexagon 4, so 6 x 2 + 6 x 2 + 2 x 4 = 32. The sum runs over
    // the parts because not every format keeps the two objects apart.
    EXPECT_EQ(faces, 32);
    // One millimetre of the scene in the file's own units: 0.001 for metres, 0.1 for FBX's
    // centimetres.
    const double tolerance = 1e-3 * c.axes.unit;
    // Without object names, the vertices of the whole model are held against those of both objects
    // together, and the checks of names and textures do not apply.
    if (!c.objects) {
        ExpectSamePlaces(Positions(model, 0), ExpectedPositions("two_objects", 0, c.axes), tolerance, c.file);
        return;
    }
    EXPECT_EQ(PartNames(model), (std::set<std::string>{"Crate", "Pole"}));
    for (const char* name : {"Crate", "Pole"})
        ExpectSamePlaces(Positions(model, 0, name), ExpectedPositions("two_objects", 0, c.axes, name), tolerance,
                         std::string(c.file) + " " + name);
    // Paths of the machine that wrote the file are cut to the bare name.
    EXPECT_EQ(PartNamed(model, "Crate").textureName, "wood.png");
    EXPECT_EQ(PartNamed(model, "Pole").textureName, "metal.png");
}

INSTANTIATE_TEST_SUITE_P(Formats, TwoObjects,
                         ::testing::Values(StillCase{"two_objects.glb", kYUp, true},
                                           StillCase{"two_objects.fbx", kFbx, true},
                                           StillCase{"two_objects.obj", kYUp, true},
                                           StillCase{"two_objects.dae", kZUp, true},
                                           StillCase{"two_objects.stl", kZUp, false},
                                           StillCase{"two_objects.ply", kZUp, false}),
                         [](const auto& param) {
                             // gtest allows only letters, digits and underscores in these names,
                             // and they must differ. The extension alone does both here:
                             // "two_objects.glb" gives "glb".
                             std::string name = param.param.file;
                             return name.substr(name.find('.') + 1);
                         });

TEST(ImportImages, AnEmbeddedImageIsWrittenBesideTheModelAsPng) {
    const ImportResult imported = ImportModel(Fixture("two_objects.glb"));
    ASSERT_TRUE(imported.ok()) << imported.fault;
    ASSERT_EQ(imported.images.size(), 2U);
    std::set<std::string> names;
    for (const EmbeddedImage& image : imported.images) {
        names.insert(image.fileName);
        // Bytes are compared, not pixels, so an image that is already PNG has to come out as the
        // very file, not encoded anew.
        EXPECT_EQ(image.png, test::ReadBytes(Fixture(image.fileName))) << image.fileName;
    }
    EXPECT_EQ(names, (std::set<std::string>{"wood.png", "metal.png"}));
}

// Images that a model file carries compressed in another format come out as PNG files of the
// same picture; a damaged one is left out, never decoded past its tables.
TEST(ImportImages, AnEmbeddedPictureInAnotherFormatBecomesPngOrNothing) {
    // Builds a texture the way assimp hands over a compressed image: a height of 0 says that the
    // width is the number of bytes and that pcData holds an image file instead of texels.
    const auto embedded = [](const std::string& bytes) {
        auto texture = std::make_unique<aiTexture>(); // it deletes pcData itself
        texture->mHeight = 0;
        texture->mWidth = static_cast<unsigned>(bytes.size());
        // The one extra texel covers the remainder of the division. With texels of 4 bytes, 10
        // bytes need 10 / 4 + 1 = 3 of them.
        texture->pcData = new aiTexel[bytes.size() / sizeof(aiTexel) + 1];
        std::memcpy(texture->pcData, bytes.data(), bytes.size());
        return texture;
    };
    const std::string jpeg = test::ReadBytes(test::DataPath("lid.jpg"));
    std::string bogusTable = jpeg; // its first Huffman table claims 16 x 255 codes
    const std::size_t table = bogusTable.find("\xFF\xC4");
    ASSERT_NE(table, std::string::npos);
    // The marker takes 2 bytes, the segment length 2 and the table's class and id 1, so the 16
    // counts, one for each code length, begin at offset 5. The replacement is as long as what it
    // replaces, so the rest of the file stays where it was.
    bogusTable.replace(table + 5, 16, std::string(16, '\xFF'));

    for (const char* file : {"lid.jpg", "lid.bmp", "lid.tga"}) {
        // JPEG decoding may be absent from a build; the other two formats are still tested then.
        if (std::string_view(file).ends_with(".jpg") && !CanReadJpeg())
            continue;
        // The temporary texture lives until the end of this full statement, so it outlasts the
        // call that reads it.
        const std::optional<std::string> png = EmbeddedPng(*embedded(test::ReadBytes(test::DataPath(file))));
        ASSERT_TRUE(png.has_value()) << file;
        const std::optional<RgbaImage> back = DecodePng(*png, 1U << 20U);
        // The PNG is held against the source file decoded by ReadTexture. Even for a lossy JPEG
        // the pixels can therefore be required to match exactly.
        const std::optional<RgbaImage> source = ReadTexture(test::DataPath(file), 1U << 20U);
        ASSERT_TRUE(back && source) << file;
        EXPECT_EQ(back->width, source->width) << file;
        EXPECT_EQ(back->height, source->height) << file;
        EXPECT_EQ(back->pixels, source->pixels) << file;
    }
    EXPECT_FALSE(EmbeddedPng(*embedded(bogusTable)).has_value());
    // The first 40 bytes are a JPEG that starts properly and then breaks off.
    EXPECT_FALSE(EmbeddedPng(*embedded(jpeg.substr(0, 40))).has_value());
    EXPECT_FALSE(EmbeddedPng(*embedded("not a picture at all")).has_value());
}

// One orientation of texture coordinates whatever the format: the corners of every format
// carry the same (position, u, v) as the OBJ's.
TEST(ImportTextureCoordinates, AreTheSameForEveryFormat) {
    struct Corner {
        Point at;
        double u, v;
    };
    // Gives all vertices of a file in the common frame of Y up and metres, so that formats can be
    // compared with each other instead of with Blender's numbers. An FBX x of 100 becomes 1.
    const auto corners = [](const char* file, const Axes& axes) {
        const ImportResult imported = ImportModel(Fixture(file));
        // ASSERT_TRUE returns without a value, so it cannot be used in a lambda that returns a
        // vector.
        EXPECT_TRUE(imported.ok()) << imported.fault;
        std::vector<Corner> all;
        for (const SmfPart& part : imported.model.parts)
            for (const SmfVertex& v : part.frames[0].vertices) // back to Y up, in metres
                all.push_back(Corner{{double{v.x} / axes.unit, double{v.y} / axes.unit, double{v.z} / axes.unit}, v.u, v.v});
        return all;
    };
    const std::vector<Corner> obj = corners("two_objects.obj", kYUp);
    for (const auto& [file, axes] : {std::pair{"two_objects.glb", kYUp}, std::pair{"two_objects.fbx", kFbx}}) {
        const std::vector<Corner> other = corners(file, axes);
        // The search below goes one way only, from the other format to the OBJ, so equal counts
        // are needed to notice lost corners.
        ASSERT_EQ(other.size(), obj.size()) << file;
        for (const Corner& c : other) {
            // Vertices may come in another order in each format, so each is looked up by value.
            // Position and coordinates must match in the same corner: a place on a seam occurs
            // several times with different u and v.
            const bool found = std::any_of(obj.begin(), obj.end(), [&](const Corner& o) {
                return Distance(o.at, c.at) < 1e-3 && std::abs(o.u - c.u) < 1e-3 && std::abs(o.v - c.v) < 1e-3;
            });
            EXPECT_TRUE(found) << file << ": (" << c.at[0] << ", " << c.at[1] << ", " << c.at[2] << ") uv " << c.u
                               << ", " << c.v;
        }
    }
}

struct AnimatedCase {
    const char* file;
    const char* scene;
    const char* part;
    Axes axes;
    // Frames that the import must give, which can be fewer than the scene has in expected.json, as
    // for the FBX with shape keys.
    std::size_t frames;
};

class Animated : public ::testing::TestWithParam<AnimatedCase> {};

TEST_P(Animated, BakesEveryFrameAsBlenderEvaluatesIt) {
    const AnimatedCase& c = GetParam();
    const ImportResult imported = ImportModel(Fixture(c.file));
    ASSERT_TRUE(imported.ok()) << imported.fault;
    ASSERT_EQ(imported.model.parts.size(), 1U);
    const SmfPart& part = imported.model.parts[0];
    EXPECT_EQ(part.name, c.part);
    // This has to stop the test on a mismatch, because the loop below reads every frame up to
    // c.frames.
    ASSERT_EQ(part.frames.size(), c.frames);
    EXPECT_EQ(part.frameCount, static_cast<std::int16_t>(c.frames));
    // Frames are indexed from 0 here and in expected.json, while the message counts from 1 as
    // Blender does.
    for (std::size_t f = 0; f < c.frames; ++f)
        ExpectSamePlaces(Positions(imported.model, f), ExpectedPositions(c.scene, f, c.axes), 1e-3 * c.axes.unit,
                         std::string(c.file) + " frame " + std::to_string(f + 1));
}

// assimp 5.2.5 reads an FBX file's shape keys but not their animation: the FBX gives the
// plane at rest, as Blender's frame 1 shows it.
INSTANTIATE_TEST_SUITE_P(Files, Animated,
                         ::testing::Values(AnimatedCase{"shape_keys.gltf", "shape_keys", "Wave", kYUp, 12},
                                           AnimatedCase{"shape_keys.fbx", "shape_keys", "Wave", kFbx, 1},
                                           AnimatedCase{"skinned.glb", "skinned", "Tube", kYUp, 10},
                                           AnimatedCase{"skinned.fbx", "skinned", "Tube", kFbx, 10}),
                         [](const auto& param) {
                             std::string name = param.param.file;
                             // The extension has to stay in the name, since both scenes have an
                             // .fbx case: "skinned.fbx" becomes "skinned_fbx".
                             name[name.find('.')] = '_';
                             return name;
                         });

TEST(ImportOptions, FramesPerSecondAndScaleApply) {
    ImportOptions options;
    options.fps = 48; // keys from 1/24 s to 10/24 s: every half frame of the file
    options.scale = 2;
    const ImportResult imported = ImportModel(Fixture("skinned.glb"), options);
    ASSERT_TRUE(imported.ok()) << imported.fault;
    // The keys span 9/24 s, which is 18 steps of 1/48 s, and both ends are baked: 19 frames.
    ASSERT_EQ(imported.model.parts[0].frames.size(), 19U);
    for (std::size_t f : {0U, 9U}) {
        // The unit serves as the scale here: glTF is in metres, so a scale of 2 doubles every
        // coordinate, and the tolerance below doubles with it. Frames 0 and 9 of the file land on
        // baked frames 0 and 18, the first and the last.
        std::vector<Point> expected = ExpectedPositions("skinned", f, Axes{true, 2.0});
        ExpectSamePlaces(Positions(imported.model, f * 2), expected, 2e-3, "frame " + std::to_string(f + 1));
    }
}

TEST(ImportLargeMesh, IsSplitIntoPartsThatHoldIt) {
    const ImportResult imported = ImportModel(Fixture("large.fbx"));
    ASSERT_TRUE(imported.ok()) << imported.fault;
    const SmfModel& model = imported.model;
    ASSERT_EQ(model.parts.size(), 2U);
    EXPECT_EQ(model.partCount, 2);
    EXPECT_EQ(model.parts[0].name, "Field");
    EXPECT_EQ(model.parts[1].name, "Field_2");
    std::size_t faces = 0;
    for (const SmfPart& part : model.parts) {
        EXPECT_LE(part.frames[0].vertices.size(), kPartLimit);
        EXPECT_LE(part.faces.size(), kPartLimit);
        faces += part.faces.size();
        // Indices count within their own part, so each piece must be renumbered from 0. A negative
        // index fails too, since the cast to std::size_t turns it into a huge number.
        for (const SmfFace& face : part.faces)
            for (const std::int16_t at : {face.v1, face.v2, face.v3})
                ASSERT_LT(static_cast<std::size_t>(at), part.frames[0].vertices.size());
    }
    // 128 x 128 squares of 2 triangles are 32768, one more than a signed 16-bit face count can
    // hold, so the mesh cannot stay in one part.
    EXPECT_EQ(faces, 2U * 128 * 128); // none lost
}

TEST(ImportLargeMesh, EveryPieceHoldsItsFacesWithTheirOwnPositions) {
    ImportOptions options;
    // Low enough to split both objects: the crate has 12 triangles and the pole 20.
    options.partLimit = 10;
    const ImportResult whole = ImportModel(Fixture("two_objects.glb"));
    const ImportResult split = ImportModel(Fixture("two_objects.glb"), options);
    ASSERT_TRUE(whole.ok() && split.ok());
    // The triangles of both, as corner positions: the same, in the same order.
    const auto triangles = [](const SmfModel& model) {
        std::vector<Point> corners;
        for (const SmfPart& part : model.parts)
            for (const SmfFace& face : part.faces)
                for (const std::int16_t at : {face.v1, face.v2, face.v3}) {
                    const SmfVertex& v = part.frames[0].vertices.at(static_cast<std::size_t>(at));
                    corners.push_back(Point{v.x, v.y, v.z});
                }
        return corners;
    };
    EXPECT_EQ(triangles(split.model), triangles(whole.model));
    EXPECT_GT(split.model.parts.size(), whole.model.parts.size());
    for (const SmfPart& part : split.model.parts) {
        EXPECT_LE(part.frames[0].vertices.size(), 10U) << part.name;
        EXPECT_LE(part.faces.size(), 10U) << part.name;
    }
    // The first piece keeps the object's name and later ones get a number from 2 on.
    EXPECT_EQ(split.model.parts[0].name, "Crate");
    EXPECT_EQ(split.model.parts[1].name, "Crate_2");
}

// The name becomes the name of the file on disk, so its extension is part of the case.
struct BrokenCase {
    const char* name;
    std::string bytes;
};

class Broken : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(Broken, IsAFaultOnOneLine) {
    test::TempDir dir;
    const std::string path = dir / GetParam().name;
    test::WriteBytes(path, GetParam().bytes);
    const ImportResult imported = ImportModel(path);
    EXPECT_FALSE(imported.ok());
    EXPECT_FALSE(imported.fault.empty());
    // The fault must fit on one line, whatever text the reader of the format produced.
    EXPECT_EQ(imported.fault.find('\n'), std::string::npos) << imported.fault;
    // A failed import must not hand out the parts it had read before the fault.
    EXPECT_TRUE(imported.model.parts.empty());
}

// The cut files keep a proper beginning, so the fault arises in the middle of reading. The last
// case is well-formed but holds only points, and a model without a single triangle counts as a
// fault as well.
INSTANTIATE_TEST_SUITE_P(Files, Broken,
                         ::testing::Values(BrokenCase{"empty.obj", ""}, BrokenCase{"empty.glb", ""},
                                           BrokenCase{"cut.glb", test::ReadBytes(Fixture("two_objects.glb")).substr(0, 700)},
                                           BrokenCase{"cut.fbx", test::ReadBytes(Fixture("two_objects.fbx")).substr(0, 3000)},
                                           BrokenCase{"words.stl", "solid nothing\nthis is not a facet\n"},
                                           BrokenCase{"points.obj", "v 0 0 0\nv 1 0 0\np 1 2\n"}),
                         [](const auto& param) {
                             std::string name = param.param.name;
                             name[name.find('.')] = '_';
                             return name;
                         });

TEST(ImportUnopenable, NamesTheSystemsReason) {
    const test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "folder.obj");
    // The words after the colon are the system's own for ENOENT and EISDIR.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/nonexistent/folder/model.obj", "File cannot be opened: No such file or directory"},
        {dir / "folder.obj", "File cannot be opened: Is a directory"},
    };
    for (const auto& [path, fault] : cases) {
        const ImportResult imported = ImportModel(path);
        EXPECT_FALSE(imported.ok());
        EXPECT_EQ(imported.fault, fault) << path;
    }
}

TEST(ImportStop, AskedBeforeTheStartEndsItCancelled) {
    std::stop_source stop;
    // Stopping before the call makes the result independent of timing. A cancelled import is also
    // not ok(), so a caller has to look at cancelled to tell it from a broken file.
    stop.request_stop();
    ImportOptions options;
    options.stop = stop.get_token();
    const ImportResult imported = ImportModel(Fixture("skinned.glb"), options);
    EXPECT_TRUE(imported.cancelled);
    EXPECT_FALSE(imported.ok());
    EXPECT_TRUE(imported.model.parts.empty());
}

TEST(ImportExtensions, NameTheCommonFormatsButNotSmf) {
    const std::vector<std::string> extensions = ImportExtensions();
    // Extensions are listed in lower case with their dot, while IsImportable also accepts upper
    // case, as the .FBX below shows.
    for (const char* extension : {".obj", ".gltf", ".glb", ".fbx", ".dae", ".stl", ".ply", ".3ds"})
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), extension), extensions.end()) << extension;
    EXPECT_EQ(std::find(extensions.begin(), extensions.end(), ".smf"), extensions.end());
    EXPECT_TRUE(IsImportable("/a/B.FBX"));
    EXPECT_FALSE(IsImportable("/a/b.smf"));
}

} // namespace
} // namespace quorvel
