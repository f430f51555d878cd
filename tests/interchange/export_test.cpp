// Exports checked by what reads them: Khronos' glTF validator for every glTF, and assimp
// (through our importer) for every format.
#include "interchange/export_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "interchange/import_model.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

// A strip of triangles whose vertices move from frame to frame, each frame its own shape.
SmfPart StripPart(const std::string& name, int vertices, int frames, float tag, const std::string& texture = {}) {
    SmfPart part;
    part.name = name;
    // SMF counts are 16-bit, so callers must keep the vertices and frames of a part within 32767.
    part.vertexCount = static_cast<std::int16_t>(vertices);
    part.frameCount = static_cast<std::int16_t>(frames);
    part.materialFactor = 1;
    part.textureName = texture;
    for (int f = 0; f < frames; ++f) {
        SmfFrame frame;
        for (int i = 0; i < vertices; ++i) {
            // Vertices stand in columns of two: i / 2 is an integer division giving the column,
            // and i % 2 picks the lower or upper one. Vertex 5 in frame 2 with tag 0 lies at x = 2
            // + 0.5, y = 1 and z = 0.125 * 10 = 1.25. Different tags move parts apart in y, so
            // mixed-up parts cannot match by chance.
            const auto x = static_cast<float>(i / 2) + 0.25F * static_cast<float>(f);
            const auto y = static_cast<float>(i % 2) + tag;
            const float z = 0.125F * static_cast<float>(f * i);
            // The normal leans further in each frame and is divided by its length to stay a unit
            // vector, as glTF requires. In frame 2 the lean is 0.2 and the length about 1.02,
            // giving roughly (0.196, 0, 0.981).
            const float lean = 0.1F * static_cast<float>(f);
            const float length = std::sqrt(1 + lean * lean);
            frame.vertices.push_back(SmfVertex{x, y, z, lean / length, 0, 1 / length, 0.1F * static_cast<float>(i), 0.25F});
        }
        part.frames.push_back(frame);
    }
    // Three vertices in a row make a triangle, so n vertices give n - 2 faces. Odd triangles swap
    // their first two corners, because the strip alternates direction: 0,1,2 is followed by 2,1,3,
    // which turns the same way.
    for (int i = 0; i + 2 < vertices; ++i) {
        const auto a = static_cast<std::int16_t>(i);
        const auto b = static_cast<std::int16_t>(i + 1);
        const auto c = static_cast<std::int16_t>(i + 2);
        part.faces.push_back(i % 2 == 0 ? SmfFace{a, b, c} : SmfFace{b, a, c});
    }
    part.faceCount = static_cast<std::int16_t>(part.faces.size());
    return part;
}

SmfModel ModelOf(std::vector<SmfPart> parts) {
    SmfModel model;
    model.header = "C3DMODEL";
    model.version = 4;
    // The count has to be taken before the vector is moved from on the next line.
    model.partCount = static_cast<std::int16_t>(parts.size());
    model.parts = std::move(parts);
    return model;
}

bool HaveValidator() {
    // Both node and the validator's package must be present; an empty QUORVEL_NODE counts as
    // having no validator.
    return !std::string(QUORVEL_NODE).empty() && std::filesystem::exists(std::string(QUORVEL_GLTF_VALIDATOR) + "/package.json");
}

// Khronos' verdict on a file: "errors 0 warnings N" and, after it, the errors found.
std::string Validate(const std::string& path) {
    // Each path is in double quotes so that names with spaces, such as "two words.gltf", reach the
    // script whole. Error output joins standard output, so a crash of the script becomes part of
    // the verdict and fails the check for "errors 0 ".
    const std::string command = std::string("\"") + QUORVEL_NODE + "\" \"" + QUORVEL_VALIDATE_SCRIPT + "\" \"" +
                                QUORVEL_GLTF_VALIDATOR + "\" \"" + path + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "cannot run node";
    std::string said;
    char buffer[4096];
    // A line longer than the buffer arrives in several pieces, and appending them restores it.
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        said += buffer;
    pclose(pipe);
    while (!said.empty() && said.back() == '\n')
        said.pop_back();
    return said;
}

// Said once in a run, however many files go unchecked.
void TellNoValidator() {
    // The initialiser of a static local runs on the first call only, which is what limits the note
    // to one per process.
    static const bool told = [] {
        std::cerr << "note: no glTF validator in " QUORVEL_GLTF_VALIDATOR
                     " (scripts/setup.sh installs it): glTF output is not validated\n";
        return true;
    }();
    static_cast<void>(told);
}

// Without the validator (setup could not reach npm's registry) the rest of each test still runs
// and asserts; only the validation is left out.
#define EXPECT_VALID_GLTF(path)                                                                            \
    do {                                                                                                   \
        if (HaveValidator()) {                                                                             \
            const std::string verdict = Validate(path);                                                    \
            EXPECT_TRUE(verdict.starts_with("errors 0 ")) << verdict;                                      \
        } else {                                                                                           \
            TellNoValidator();                                                                             \
        }                                                                                                  \
    } while (false)

// The one place where a missing validator shows as a skip, and where it shows that it finds
// errors at all: a verdict of "errors 0" for everything would pass every export.
TEST(GltfValidator, IsThereAndRejectsABrokenFile) {
    if (!HaveValidator())
        GTEST_SKIP() << "no glTF validator in " QUORVEL_GLTF_VALIDATOR ": scripts/setup.sh installs it";
    const test::TempDir dir;
    const std::string broken = dir / "broken.gltf";
    // The primitive points to accessor 3, but the file has no accessors at all, so the reference
    // leads nowhere.
    test::WriteBytes(broken, R"({"asset":{"version":"2.0"},"meshes":[{"primitives":[{"attributes":{"POSITION":3}}]}]})");
    const std::string verdict = Validate(broken);
    // The first check shows that the script really ran and gave a verdict, as a message such as
    // "cannot run node" would also not begin with "errors 0 ".
    EXPECT_TRUE(verdict.starts_with("errors ")) << verdict;
    EXPECT_FALSE(verdict.starts_with("errors 0 ")) << verdict;
    EXPECT_NE(verdict.find("UNRESOLVED_REFERENCE"), std::string::npos) << verdict;
}

// Gives every test a folder of its own, so that file names may repeat and a listing shows only
// what that test wrote.
class ExportTest : public ::testing::Test {
protected:
    test::TempDir dir;
};

TEST_F(ExportTest, RoundTripThroughGlbKeepsPartsFramesFacesAndPositions) {
    // The parts differ in vertex count and tag but share five frames, so no frame has to be filled
    // in and everything can be compared one to one.
    SmfModel model = ModelOf({StripPart("Body", 8, 5, 0), StripPart("Head", 5, 5, 3)});
    const std::string glb = dir / "walk.glb";
    const ExportResult exported = ExportModel(model, glb, {});
    ASSERT_TRUE(exported.ok()) << exported.fault;
    // A GLB carries its binary data inside, so the export must report a single file.
    EXPECT_EQ(exported.written, std::vector<std::string>{glb});
    EXPECT_VALID_GLTF(glb);

    const ImportResult back = ImportModel(glb);
    ASSERT_TRUE(back.ok()) << back.fault;
    ASSERT_EQ(back.model.parts.size(), model.parts.size());
    for (std::size_t p = 0; p < model.parts.size(); ++p) {
        const SmfPart& was = model.parts[p];
        const SmfPart& is = back.model.parts[p];
        EXPECT_EQ(is.name, was.name);
        EXPECT_EQ(is.faces, was.faces) << was.name;
        // Sizes are asserted rather than expected, because the loops below index both models with
        // the same numbers.
        ASSERT_EQ(is.frames.size(), was.frames.size()) << was.name;
        for (std::size_t f = 0; f < was.frames.size(); ++f) {
            ASSERT_EQ(is.frames[f].vertices.size(), was.frames[f].vertices.size());
            for (std::size_t v = 0; v < was.frames[f].vertices.size(); ++v) {
                const SmfVertex& a = was.frames[f].vertices[v];
                const SmfVertex& b = is.frames[f].vertices[v];
                EXPECT_NEAR(b.x, a.x, 1e-5) << was.name << " frame " << f << " vertex " << v;
                EXPECT_NEAR(b.y, a.y, 1e-5) << was.name << " frame " << f << " vertex " << v;
                EXPECT_NEAR(b.z, a.z, 1e-5) << was.name << " frame " << f << " vertex " << v;
                EXPECT_NEAR(b.nx, a.nx, 1e-4);
                EXPECT_NEAR(b.nz, a.nz, 1e-4);
                EXPECT_NEAR(b.u, a.u, 1e-6); // the same orientation in as out
                EXPECT_NEAR(b.v, a.v, 1e-6);
            }
        }
    }
}

TEST_F(ExportTest, GltfWithItsBinPassesTheValidatorAndNamesTheBinByItsStem) {
    SmfModel model = ModelOf({StripPart("Body", 6, 3, 0)});
    const std::string gltf = dir / "two words.gltf";
    const ExportResult exported = ExportModel(model, gltf, {});
    ASSERT_TRUE(exported.ok()) << exported.fault;
    // The order matters in this comparison: the .bin is listed before the .gltf that refers to it.
    EXPECT_EQ(exported.written, (std::vector<std::string>{dir / "two words.bin", gltf}));
    const nlohmann::json json = nlohmann::json::parse(test::ReadBytes(gltf));
    // The space is percent-encoded in the URI only; the file on disk keeps it.
    EXPECT_EQ(json["buffers"][0]["uri"], "two%20words.bin");
    EXPECT_EQ(json["meshes"][0]["primitives"][0]["targets"].size(), 2U); // one per frame after the first
    EXPECT_EQ(json["animations"].size(), 1U);
    EXPECT_VALID_GLTF(gltf);
}

// What glTF cannot take as it is, each in a model of its own, and what the export makes of it.
struct OddCase {
    const char* name;
    // A function rather than a finished model, so that each model is built when its test runs and
    // not while the tests are being registered.
    SmfModel (*make)();
    // Faces the export must leave out and count, with the rest of the model still written.
    int skipped;
};

SmfModel FaceOutOfRange() {
    SmfModel model = ModelOf({StripPart("Body", 5, 2, 0)});
    // Five vertices allow indexes 0 to 4, so 5 is the first one too high and -1 the first one too
    // low. The strip's own three faces stay valid.
    model.parts[0].faces.push_back(SmfFace{0, 1, 5});
    model.parts[0].faces.push_back(SmfFace{-1, 1, 2});
    model.parts[0].faceCount = static_cast<std::int16_t>(model.parts[0].faces.size());
    return model;
}

SmfModel ZeroNormals() {
    // A zero vector has no direction and cannot be a unit normal, so it may not go into glTF
    // unchanged. No face is lost over it.
    SmfModel model = ModelOf({StripPart("Body", 5, 2, 0)});
    for (SmfFrame& frame : model.parts[0].frames)
        for (SmfVertex& v : frame.vertices)
            v.nx = v.ny = v.nz = 0;
    return model;
}

// The longest part sets an animation of four frames; the others have one and two, and must be
// filled up to that length.
SmfModel FewerFrames() { return ModelOf({StripPart("Body", 5, 4, 0), StripPart("Still", 4, 1, 2), StripPart("Half", 4, 2, 4)}); }

SmfModel TexturedBesideTheModel() {
    // Only wood.png is put into the folder by the tests that use this model, so the second part's
    // texture is not found there. That part is also the transparent one.
    SmfModel model = ModelOf({StripPart("Crate", 4, 1, 0, "wood.png"), StripPart("Ghost", 4, 1, 2, "missing.png")});
    model.parts[1].useTransparency = 1;
    return model;
}

class OddModels : public ExportTest, public ::testing::WithParamInterface<OddCase> {};

TEST_P(OddModels, GiveGlbThatTheValidatorAccepts) {
    // Copied for all the cases, though only the textured model names it; the others must be
    // unaffected by an image lying in the folder.
    std::filesystem::copy_file(test::DataPath("interchange/wood.png"), dir.path() / "wood.png");
    ExportOptions options;
    options.textureFolder = dir.path().string();
    const std::string glb = dir / "odd.glb";
    const ExportResult exported = ExportModel(GetParam().make(), glb, options);
    ASSERT_TRUE(exported.ok()) << exported.fault;
    EXPECT_EQ(exported.skippedFaces, GetParam().skipped);
    EXPECT_VALID_GLTF(glb);
    // The import is checked even when no validator is installed, so each case still has its output
    // read by something.
    EXPECT_TRUE(ImportModel(glb).ok());
}

INSTANTIATE_TEST_SUITE_P(Cases, OddModels,
                         ::testing::Values(OddCase{"FaceOutOfRange", FaceOutOfRange, 2},
                                           OddCase{"ZeroNormals", ZeroNormals, 0},
                                           OddCase{"FewerFrames", FewerFrames, 0},
                                           OddCase{"Textured", TexturedBesideTheModel, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ExportTest, APartWithFewerFramesHoldsItsLastOneThroughTheAnimation) {
    const SmfModel model = FewerFrames();
    const std::string glb = dir / "few.glb";
    ASSERT_TRUE(ExportModel(model, glb, {}).ok());
    const ImportResult back = ImportModel(glb);
    ASSERT_TRUE(back.ok()) << back.fault;
    ASSERT_EQ(back.model.parts.size(), 3U);
    const SmfPart& half = back.model.parts[2];
    ASSERT_EQ(half.frames.size(), 4U);
    // Frame 0 is left out because Half has a shape of its own there. Vertex 3 has x = 1 in frame 0
    // and 1.25 in frame 1, and that 1.25 must then hold in frames 2 and 3.
    for (std::size_t f = 1; f < 4; ++f)
        EXPECT_NEAR(half.frames[f].vertices[3].x, model.parts[2].frames[1].vertices[3].x, 1e-5) << f;
    // Still has a single frame, in which vertex 2 has z = 0. Had it moved on like the other parts,
    // z would be 0.125 * 3 * 2 = 0.75 by now.
    EXPECT_NEAR(back.model.parts[1].frames[3].vertices[2].z, model.parts[1].frames[0].vertices[2].z, 1e-5);
}

TEST_F(ExportTest, TextureBesideTheModelBecomesTheBaseColourAndAMissingOneIsTold) {
    std::filesystem::copy_file(test::DataPath("interchange/wood.png"), dir.path() / "wood.png");
    ExportOptions options;
    options.textureFolder = dir.path().string();
    const std::string gltf = dir / "crate.gltf";
    const ExportResult exported = ExportModel(TexturedBesideTheModel(), gltf, options);
    ASSERT_TRUE(exported.ok()) << exported.fault;
    const nlohmann::json json = nlohmann::json::parse(test::ReadBytes(gltf));
    // A single image for two textured parts: the missing one gets no empty entry, only a note.
    ASSERT_EQ(json["images"].size(), 1U);
    EXPECT_EQ(json["images"][0]["mimeType"], "image/png");
    EXPECT_EQ(json["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["index"], 0);
    // A texture that is not found does not fail the export; its material stays, without an image
    // but with its transparency.
    EXPECT_FALSE(json["materials"][1]["pbrMetallicRoughness"].contains("baseColorTexture"));
    EXPECT_EQ(json["materials"][1]["alphaMode"], "BLEND");
    ASSERT_EQ(exported.notes.size(), 1U);
    EXPECT_NE(exported.notes[0].find("missing.png"), std::string::npos);
    // assimp finds the texture in the file again, as an embedded image.
    const ImportResult back = ImportModel(gltf);
    ASSERT_TRUE(back.ok()) << back.fault;
    ASSERT_EQ(back.images.size(), 1U);
    // Equal bytes mean that the picture was carried through export and import without being
    // encoded again.
    EXPECT_EQ(back.images[0].png, test::ReadBytes(test::DataPath("interchange/wood.png")));
}

struct OneFrameCase {
    // The extension chooses the export format and also serves as the test's name.
    const char* file;
    bool objects; // parts come back as objects of their own
};

class OneFrameFormats : public ExportTest, public ::testing::WithParamInterface<OneFrameCase> {};

TEST_P(OneFrameFormats, WriteTheFrameAskedForAndReadBack) {
    const SmfModel model = ModelOf({StripPart("Body", 6, 3, 0, "skin.png"), StripPart("Head", 4, 3, 3)});
    const std::string path = dir / GetParam().file;
    ExportOptions options;
    // Frames are counted from 1 here, so 2 means frames[1] in the model. A middle frame of three
    // would reveal an export that took the first or the last instead.
    options.frame = 2;
    const ExportResult exported = ExportModel(model, path, options);
    ASSERT_TRUE(exported.ok()) << exported.fault;
    const ImportResult back = ImportModel(path);
    ASSERT_TRUE(back.ok()) << back.fault;
    // Corner positions are collected through the face indexes, because a format may number
    // vertices differently: STL, for one, stores three separate corners for each triangle. Body
    // has 4 faces and Head 2, so 18 corners are expected on either side.
    std::vector<std::array<float, 3>> written, read;
    for (const SmfPart& part : model.parts)
        for (const SmfFace& face : part.faces)
            for (const std::int16_t at : {face.v1, face.v2, face.v3}) {
                const SmfVertex& v = part.frames[1].vertices[static_cast<std::size_t>(at)];
                written.push_back({v.x, v.y, v.z});
            }
    for (const SmfPart& part : back.model.parts) {
        EXPECT_EQ(part.frames.size(), 1U);
        for (const SmfFace& face : part.faces)
            for (const std::int16_t at : {face.v1, face.v2, face.v3}) {
                const SmfVertex& v = part.frames[0].vertices[static_cast<std::size_t>(at)];
                read.push_back({v.x, v.y, v.z});
            }
    }
    // The corners of every triangle, in order: faces and positions both.
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i)
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(read[i][k], written[i][k], 1e-5) << "corner " << i;
    // Names, textures and the division into parts are checked for OBJ only; for STL and PLY the
    // triangles alone have to survive.
    if (GetParam().objects) {
        ASSERT_EQ(back.model.parts.size(), 2U);
        EXPECT_EQ(back.model.parts[0].name, "Body");
        EXPECT_EQ(back.model.parts[0].textureName, "skin.png");
        EXPECT_EQ(back.model.parts[1].name, "Head");
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, OneFrameFormats,
                         ::testing::Values(OneFrameCase{"out.obj", true}, OneFrameCase{"out.stl", false},
                                           OneFrameCase{"out.ply", false}),
                         [](const auto& param) {
                             std::string name = param.param.file;
                             // Test names may not contain a dot, so "out.obj" is cut down to
                             // "obj".
                             return name.substr(name.find('.') + 1);
                         });

TEST_F(ExportTest, AModelWithoutADrawableFaceWritesNothing) {
    SmfModel model = ModelOf({StripPart("Body", 3, 1, 0)});
    // Three vertices give a single face, and its replacement points to vertex 7, so nothing
    // drawable is left. Unlike a model with some good faces, this one must be refused.
    model.parts[0].faces = {SmfFace{0, 1, 7}};
    for (const char* name : {"none.glb", "none.obj", "none.stl", "none.ply"}) {
        const ExportResult exported = ExportModel(model, dir / name, {});
        EXPECT_FALSE(exported.ok()) << name;
        EXPECT_TRUE(exported.written.empty()) << name;
    }
    // Checked once after all four formats, so none of them may leave even an empty file or a
    // companion such as .bin or .mtl.
    EXPECT_TRUE(dir.Files().empty());
}

TEST(ExportFormats, ComeFromTheExtensionInAnyCase) {
    EXPECT_EQ(ExportFormatOf("a/b.GLB"), ExportFormat::Glb);
    EXPECT_EQ(ExportFormatOf("b.gltf"), ExportFormat::Gltf);
    EXPECT_EQ(ExportFormatOf("b.Obj"), ExportFormat::Obj);
    EXPECT_EQ(ExportFormatOf("b.stl"), ExportFormat::Stl);
    EXPECT_EQ(ExportFormatOf("b.ply"), ExportFormat::Ply);
    // An extension that is not supported gives no format at all, rather than a default one.
    EXPECT_EQ(ExportFormatOf("b.fbx"), std::nullopt);
    EXPECT_EQ(ExportFormatOf(".glb"), std::nullopt); // a name of nothing but the extension
    EXPECT_EQ(ExportFormatOf("glb"), std::nullopt);
}

} // namespace
} // namespace quorvel
