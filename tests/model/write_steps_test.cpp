/*
 * Checks how a model becomes text and how the write rules then bring the model into line with that
 * text. Most tests read a small model from text, write it under one set of options and compare or
 * search the result. Writing leaves the model alone, so a test that wants the state after a save
 * applies the rules itself, once it has the text. The last tests stream larger models in pieces
 * with different thread counts and compare the joined pieces with the text made in one call.
 */
#include "model/write_steps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "model/read_file.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::CrLf;

// A refused read is recorded as a failure, but the test goes on with whatever model the result
// holds. ASSERT_TRUE cannot be used here because it returns void. The move is spelled out because
// a member of a local variable is not moved by a plain return.
SmfModel Read(const std::string& text) {
    ReadResult read = ReadModelText(text);
    EXPECT_TRUE(read.ok()) << read.fault;
    return std::move(read.model);
}

// The one-part model of three vertices and one face that the format's example shows.
SmfModel ExampleModel(const std::string& texture = "body.bmp") {
    // The header pair 1,1.0 and the material values differ from what the write rules put there
    // (0,50 and 1,0,0,0,0), so a rule that ran, or did not, shows in the text.
    return Read(CrLf({"C3DMODEL", "4", "1", "1,1.0", "BODY", "0", "0", "3,1,1,0", "0.5,0.25,8,1,1," + texture,
                      "0,0,0,0,0,1,0,0", "1,0,0,0,0,1,1,0", "0,1,0,0,0,1,0,1", "0,1,2"}));
}

// The defaults switch off the bump name and the material change, so a test that gives only a
// version sees the effect of the version alone.
WriteOptions Options(OutputVersion version, BumpNaming bump = BumpNaming::NoBump,
                     FaceType faceType = FaceType::Unchanged) {
    return WriteOptions{version, bump, faceType};
}

int Number(OutputVersion version) {
    return static_cast<int>(version);
}

constexpr OutputVersion kV4a = OutputVersion::V4a;
constexpr BumpNaming kWithBump = BumpNaming::WithBump;
constexpr BumpNaming kNoBump = BumpNaming::NoBump;
constexpr FaceType kNormalized = FaceType::Normalized;
constexpr FaceType kUnchanged = FaceType::Unchanged;
// Bin is left out because its text carries version 1, which the reader refuses; the read-back test
// loops over this list and needs text it can read.
constexpr OutputVersion kWrittenVersions[] = {OutputVersion::V2, OutputVersion::V3, OutputVersion::V4, kV4a};

// All options that add or change text are on at once: the header pair becomes 0,50.000000, the v1
// and bump lines appear, the material turns into 1,0,0,0,0 and body.bmp into BODY.TIF.
TEST(WriteModel, TheExampleByteForByte) {
    SmfModel model = ExampleModel();
    EXPECT_EQ(
        WriteModelText(model, Options(kV4a, kWithBump, kNormalized)),
        CrLf({"C3DMODEL", "4", "1", "0,50.000000", "BODY", "0", "0", "3,1,1,0", "v1", "1,0,0,0,0,BODY.TIF",
              "\"BODY_bump.TIF\"", "0,0,0,0,0,1,0,0", "1,0,0,0,0,1,1,0", "0,1,0,0,0,1,0,1", "0,1,2"}));
}

TEST(WriteModel, EachVersionHasItsLayout) {
    // These closing lines, three vertices and the face, are the same in every version, so each
    // case below lists only what stands above them.
    const std::vector<std::string> vertices = {"0,0,0,0,0,1,0,0", "1,0,0,0,0,1,1,0", "0,1,0,0,0,1,0,1",
                                               "0,1,2"};
    auto expect = [&](OutputVersion version, std::vector<std::string> head) {
        SmfModel model = ExampleModel();
        head.insert(head.end(), vertices.begin(), vertices.end());
        std::string text;
        // Every line ends in CR LF, the last one included.
        for (const auto& line : head)
            text += line + "\r\n";
        EXPECT_EQ(WriteModelText(model, Options(version)), text) << "version " << Number(version);
    };
    const std::string material = "0.5,0.25,8,1,1,body.bmp";
    // Versions 2, 3 and Bin have no line for auto detail and pixel height; the part name follows
    // the part count directly.
    expect(OutputVersion::V2, {"C3DMODEL", "2", "1", "BODY", "0", "0", "3,1,1,0", material});
    expect(OutputVersion::V3, {"C3DMODEL", "3", "1", "BODY", "0", "0", "3,1,1,0", material});
    expect(OutputVersion::Bin, {"C3DMODEL", "1", "1", "BODY", "0", "0", "3,1,1,0", material});
    expect(OutputVersion::V4, {"C3DMODEL", "4", "1", "0,50.000000", "BODY", "0", "0", "3,1,1,0", material});
    // v4a also writes 4 as its version number. What sets it apart is the v1 line after the counts
    // and the quoted bump line after the material, which is written as an empty pair of quotes
    // when no bump is asked for.
    expect(kV4a, {"C3DMODEL", "4", "1", "0,50.000000", "BODY", "0", "0", "3,1,1,0", "v1",
                  "0.5,0.25,8,1,1,BODY.TIF", "\"\""});
}

TEST(WriteModel, TextureAndBumpNames) {
    // Before v4a only a .tif name changes, in any letter case: Skin.Tif becomes SKIN.RAW. In v4a a
    // .tif name stays as it is, and another name loses what follows its last dot, so tex.v2.png
    // becomes TEX.V2.TIF. The bump name is built from the capitals of the same stem even where the
    // texture name is kept. An empty name stays empty in both places.
    const struct {
        OutputVersion version;
        BumpNaming bump;
        const char* texture;
        const char* written;
        const char* bumpLine; // v4a only
    } cases[] = {
        {OutputVersion::V4, kNoBump, "body.tif", "BODY.RAW", nullptr},
        {OutputVersion::V2, kNoBump, "Skin.Tif", "SKIN.RAW", nullptr},
        {OutputVersion::V3, kNoBump, "body.raw", "body.raw", nullptr},
        {OutputVersion::V4, kNoBump, "ab", "ab", nullptr},
        {kV4a, kWithBump, "wall.bmp", "WALL.TIF", "\"WALL_bump.TIF\""},
        {kV4a, kWithBump, "body.tif", "body.tif", "\"BODY_bump.TIF\""},
        {kV4a, kWithBump, "stone", "STONE.TIF", "\"STONE_bump.TIF\""},
        {kV4a, kWithBump, "a", "A.TIF", "\"A_bump.TIF\""},
        {kV4a, kWithBump, "tex.v2.png", "TEX.V2.TIF", "\"TEX.V2_bump.TIF\""},
        {kV4a, kWithBump, "", "", "\"\""},
        {kV4a, kNoBump, "wall.bmp", "WALL.TIF", "\"\""},
    };
    for (const auto& c : cases) {
        SmfModel model = ExampleModel(c.texture);
        const std::string text = WriteModelText(model, Options(c.version, c.bump));
        // The line end is part of the search, so a written name with anything after it does not
        // match.
        const std::string material = "0.5,0.25,8,1,1," + std::string(c.written) + "\r\n";
        EXPECT_NE(text.find(material), std::string::npos) << c.texture << " in version " << Number(c.version);
        if (c.bumpLine) {
            // Searching for both lines joined proves that the bump line directly follows the
            // material line.
            EXPECT_NE(text.find(material + c.bumpLine + "\r\n"), std::string::npos) << c.texture;
        }
        // This has to come before ApplyWriteRules, which does change the name. After it, the text,
        // TextureWritten and the model must all agree on one name.
        EXPECT_EQ(model.parts[0].textureName, c.texture) << "the write leaves the model alone";
        EXPECT_EQ(TextureWritten(c.texture, Options(c.version, c.bump)), c.written) << c.texture;
        ApplyWriteRules(model, Options(c.version, c.bump));
        EXPECT_EQ(model.parts[0].textureName, c.written) << "the rules give the model the written name";
    }
}

TEST(WriteModel, AutoDetailAndPixelHeight) {
    SmfModel model = ExampleModel();
    EXPECT_NE(WriteModelText(model, Options(OutputVersion::V4)).find("\r\n0,50.000000\r\n"),
              std::string::npos);
    // The text above already says 0 and 50, yet the model keeps 1 and 1.0 until the rules are
    // applied.
    EXPECT_EQ(model.autoDetail, 1);
    EXPECT_EQ(model.pixelHeight, 1.0F);
    ApplyWriteRules(model, Options(OutputVersion::V4));
    EXPECT_EQ(model.autoDetail, 0);
    EXPECT_EQ(model.pixelHeight, 50.0F);

    // A height of 1 is replaced by 50, but 2.5 is kept, and so is the 0 of the older model below.
    model.pixelHeight = 2.5F;
    EXPECT_NE(WriteModelText(model, Options(OutputVersion::V4)).find("\r\n0,2.500000\r\n"),
              std::string::npos);

    // A model read from version 3 never had the values.
    SmfModel old = Read(test::SmfText({{}}, 3));
    EXPECT_NE(WriteModelText(old, Options(OutputVersion::V4)).find("\r\n0,0.000000\r\n"), std::string::npos);
}

// A tiny negative height is written without a sign that its reading back would lose.
TEST(WriteModel, TinyNegativePixelHeightWritesTheSameTwice) {
    // Both heights are nearer to zero than 0.0000005, half of the last of six decimals, so they
    // round to zero and ordinary formatting would give -0.000000. The second is so small that it
    // is read as the float next to zero.
    for (const char* height : {"-0.0000004", "-1e-45"}) {
        SmfModel model = Read(CrLf({"C3DMODEL", "4", "1", std::string("1,") + height, "BODY", "0", "0",
                                    "3,1,1,0", "0.5,0.25,8,1,1,body.bmp", "0,0,0,0,0,1,0,0",
                                    "1,0,0,0,0,1,1,0", "0,1,0,0,0,1,0,1", "0,1,2"}));
        const std::string first = WriteModelText(model, Options(OutputVersion::V4));
        EXPECT_NE(first.find("\r\n0,0.000000\r\n"), std::string::npos) << height;
        SmfModel back = Read(first);
        EXPECT_EQ(WriteModelText(back, Options(OutputVersion::V4)), first) << height;
    }
}

// Normalized writes 1,0,0,0,0 whatever the part holds and leaves the texture name alone; Unchanged
// writes the part's own five values.
TEST(WriteModel, FaceTypeDecidesTheMaterialLine) {
    SmfModel normalized = ExampleModel();
    const WriteOptions normalizing = Options(OutputVersion::V4, kNoBump, kNormalized);
    EXPECT_NE(WriteModelText(normalized, normalizing).find("\r\n1,0,0,0,0,body.bmp\r\n"), std::string::npos);
    // The third material value is still 8 after the write and becomes 0 only through the rules.
    EXPECT_EQ(normalized.parts[0].specularPower, 8.0F);
    ApplyWriteRules(normalized, normalizing);
    EXPECT_EQ(normalized.parts[0].specularPower, 0.0F);
    SmfModel unchanged = ExampleModel();
    EXPECT_NE(WriteModelText(unchanged, Options(OutputVersion::V4, kNoBump, kUnchanged))
                  .find("\r\n0.5,0.25,8,1,1,body.bmp\r\n"),
              std::string::npos);
}

TEST(WriteModel, LeavesTheModelAsItWasWhateverTheOptions) {
    for (const OutputVersion version : kWrittenVersions) {
        for (const FaceType faceType : {kNormalized, kUnchanged}) {
            // Versions 2 to 4 write this name as BODY.RAW and v4a adds its marker, so each version
            // has a change that could leak into the model.
            SmfModel model = ExampleModel("body.tif");
            const SmfModel original = model;
            WriteModelText(model, Options(version, kWithBump, faceType));
            EXPECT_TRUE(model == original)
                << "version " << Number(version) << ", face type " << static_cast<int>(faceType);
        }
    }
}

TEST(ApplyWriteRules, GivesTheModelWhatTheSaveWrote) {
    const struct {
        WriteOptions options;
        std::int16_t autoDetail;
        float pixelHeight;
        const char* marker;
        float materialFactor;
        const char* texture;
    } cases[] = {
        {Options(OutputVersion::V2, kNoBump, kUnchanged), 1, 1.0F, "", 0.5F, "BODY.RAW"},
        {Options(OutputVersion::V3, kNoBump, kNormalized), 1, 1.0F, "", 1.0F, "BODY.RAW"},
        {Options(OutputVersion::V4, kNoBump, kUnchanged), 0, 50.0F, "", 0.5F, "BODY.RAW"},
        {Options(kV4a, kWithBump, kNormalized), 0, 50.0F, "v1", 1.0F, "body.tif"},
    };
    for (const auto& c : cases) {
        SmfModel model = ExampleModel("body.tif");
        // The text is taken before the rules run, so the comparison further down sets a save of
        // the untouched model against a save of the changed one.
        const std::string first = WriteModelText(model, c.options);
        ApplyWriteRules(model, c.options);
        const SmfPart& part = model.parts[0];
        const std::string version = std::to_string(Number(c.options.gVersion));
        EXPECT_EQ(model.autoDetail, c.autoDetail) << version;
        EXPECT_EQ(model.pixelHeight, c.pixelHeight) << version;
        EXPECT_EQ(part.marker, c.marker) << version;
        EXPECT_EQ(part.materialFactor, c.materialFactor) << version;
        EXPECT_EQ(part.useEnvMapping, c.options.gFaceType == kNormalized ? 0 : 1) << version;
        EXPECT_EQ(part.textureName, c.texture) << version;
        // Saving twice gives the same text, and the rules change nothing more the second time.
        EXPECT_EQ(WriteModelText(model, c.options), first) << version;
        // The rules find nothing left to do: a height of 50 is not 1, BODY.RAW no longer ends in
        // .tif, and v4a keeps body.tif.
        const SmfModel once = model;
        ApplyWriteRules(model, c.options);
        EXPECT_TRUE(model == once) << version;
    }
}

TEST(ApplyWriteRules, ASecondSaveWithOtherOptionsStartsFromTheFirstsNames) {
    SmfModel model = ExampleModel("wall.bmp");
    // The name goes from wall.bmp to WALL.TIF here, and the version 4 write then sees a .tif name
    // and turns it into WALL.RAW.
    ApplyWriteRules(model, Options(kV4a));
    EXPECT_NE(WriteModelText(model, Options(OutputVersion::V4)).find(",WALL.RAW\r\n"), std::string::npos);
    // Without the rules the same second save writes the name the file gave.
    EXPECT_NE(WriteModelText(ExampleModel("wall.bmp"), Options(OutputVersion::V4)).find(",wall.bmp\r\n"),
              std::string::npos);
}

TEST(ApplyWriteRules, OnlyThePartWrittenChanges) {
    SmfModel model =
        Read(test::SmfText({{"A", 3, 1, 1, "a.bmp"}, {"B", 3, 1, 1, "b.bmp"}, {"C", 3, 1, 1, "c.bmp"}}));
    // Set to 1 so that the change to 0 can be seen.
    model.autoDetail = 1;
    // The last argument is a part index counted from zero, so 1 picks B.
    ApplyWriteRules(model, Options(kV4a, kNoBump, kNormalized), 1);
    EXPECT_EQ(model.autoDetail, 0) << "the header was written";
    EXPECT_EQ(model.parts[0].textureName, "a.bmp");
    EXPECT_EQ(model.parts[0].marker, "");
    EXPECT_EQ(model.parts[1].textureName, "B.TIF");
    EXPECT_EQ(model.parts[1].marker, "v1");
    EXPECT_EQ(model.parts[2].textureName, "c.bmp");
    // A part past the end changes no part.
    const SmfModel before = model;
    // Index 3 is one past the last part. The header values were already changed by the first call,
    // so this comparison cannot tell whether the header rules ran again.
    ApplyWriteRules(model, Options(kV4a, kNoBump, kNormalized), 3);
    EXPECT_TRUE(model == before);
}

TEST(WriteModel, WhatEachVersionWritesReadsBack) {
    for (const OutputVersion version : kWrittenVersions) {
        SmfModel model = ExampleModel("skin.bmp");
        // One third has no exact decimal form, and the other value uses about as many digits as a
        // float holds, so both test the rounding of the written numbers.
        model.parts[0].frames[0].vertices[0].x = 1.0F / 3.0F;
        model.parts[0].frames[0].vertices[1].y = -123456.7F;
        const std::string text = WriteModelText(model, Options(version, kWithBump));
        SmfModel back = Read(text);
        EXPECT_EQ(back.version, Number(version));
        // Reading and writing again must be stable: in v4a skin.bmp comes back as SKIN.TIF, which
        // is kept, and its stem gives the same bump name.
        EXPECT_EQ(WriteModelText(back, Options(version, kWithBump)), text) << Number(version);
        if (version == kV4a) {
            EXPECT_EQ(back.parts[0].bumpName, "SKIN_bump.TIF");
        }
        // The comparison allows a few units in the last place, since the text need not hold every
        // digit of the float.
        EXPECT_FLOAT_EQ(back.parts[0].frames[0].vertices[0].x, 1.0F / 3.0F);
        EXPECT_FLOAT_EQ(back.parts[0].frames[0].vertices[1].y, -123456.7F);
    }
    // Version 1 writes a file the reader refuses.
    SmfModel model = ExampleModel();
    EXPECT_EQ(ReadModelText(WriteModelText(model, Options(OutputVersion::Bin))).fault, "Invalid version");
}

// A model whose lines make many pieces: parts of several frames, values of every form.
SmfModel LargeModel() {
    std::string text = "C3DMODEL\r\n4\r\n2\r\n0,50\r\n";
    for (const char* name : {"A", "B"}) {
        // The counts are vertices, frames and faces; each stays below 32767, the most a signed
        // 16-bit count can hold. The two parts together make 180,000 vertex and face lines.
        text += std::string(name) + "\r\n0\r\n0\r\n20000,3,30000,0\r\n1,0,0,0,0,t.bmp\r\n";
        for (int f = 0; f < 3; ++f) {
            for (int v = 0; v < 20000; ++v)
                text += std::to_string(v) + ".5," + std::to_string(f) +
                        "e-9,-0.125,1.234568E+07,0,1,0.3333333,7\r\n";
        }
        for (int v = 0; v < 30000; ++v)
            text += std::to_string(v) + ",-" + std::to_string(v % 32768) + ",7\r\n";
    }
    return Read(text);
}

TEST(WriteModel, StreamedInPiecesOnAnyNumberOfThreadsTheTextIsTheSame) {
    SmfModel model = LargeModel();
    const WriteOptions options = Options(kV4a, kWithBump);
    const std::string whole = WriteModelText(model, options);
    // More than 6 MiB in pieces of at most 2 MiB makes at least four pieces, so the limits checked
    // below mean something.
    ASSERT_GT(whole.size(), std::size_t{6} << 20);
    for (const unsigned threads : {1U, 3U, 8U}) {
        std::string streamed;
        std::size_t pieces = 0;
        std::size_t largest = 0;
        // The sink takes no lock, so the test relies on TextOut calling it for one piece at a time
        // and in text order, whatever the number of threads.
        TextOut out(
            [&](std::string_view piece) {
                streamed.append(piece);
                ++pieces;
                largest = std::max(largest, piece.size());
                return true;
            },
            threads);
        WriteModel(out, model, options);
        // The pieces are compared only after Finish has ended the write.
        EXPECT_TRUE(out.Finish());
        // A plain comparison keeps a failure from printing megabytes of text, as EXPECT_EQ would.
        EXPECT_TRUE(streamed == whole) << threads << " threads";
        EXPECT_GT(pieces, 4U);
        EXPECT_LE(largest, std::size_t{2} << 20); // bounded, never the whole text at once
    }
}

// Small parts between large ones: the lines written here and the pieces formatted by the
// workers must keep their order.
SmfModel SmallAndLargeParts() {
    // Each vertex line ends with the number from the part's name, so the lines of S17 end in 17
    // and a piece put in the wrong place changes the text.
    const auto part = [](std::string name, int vertices) {
        std::string text = name + "\r\n0\r\n0\r\n" + std::to_string(vertices) + ",1,1,0\r\n1,0,0,0,0,t.bmp\r\n";
        for (int v = 0; v < vertices; ++v)
            text += std::to_string(v) + ".25,1,-2,0,0,1,0.5," + name.substr(1) + "\r\n";
        return text + "0,1,2\r\n";
    };
    std::string body;
    int parts = 0;
    for (int round = 0; round < 3; ++round) {
        body += part("L" + std::to_string(round), 9000);
        ++parts;
        // The running part count names the small parts, so no two share a number: the first round
        // makes S1 to S1500 and the next starts at S1502, after L1.
        for (int small = 0; small < 1500; ++small, ++parts)
            body += part("S" + std::to_string(parts), 3);
    }
    // The header is put together last because the part count, 4,503, is known only after the
    // loops.
    return Read("C3DMODEL\r\n4\r\n" + std::to_string(parts) + "\r\n0,50\r\n" + body);
}

TEST(WriteModel, SmallPartsBetweenLargeOnesKeepTheirOrderAndAreGatheredIntoFewPieces) {
    SmfModel model = SmallAndLargeParts();
    const WriteOptions options = Options(OutputVersion::V4);
    const std::string whole = WriteModelText(model, options);
    for (const unsigned threads : {1U, 3U, 8U}) {
        std::string streamed;
        std::size_t pieces = 0;
        TextOut out(
            [&](std::string_view piece) {
                streamed.append(piece);
                ++pieces;
                return true;
            },
            threads);
        WriteModel(out, model, options);
        EXPECT_TRUE(out.Finish());
        EXPECT_TRUE(streamed == whole) << threads << " threads";
        // 4,500 small parts and three of 9,000 vertices: three pieces for each large part's
        // vertices (the first with what stands before them), the rest gathered at the end,
        // where a piece each would make over 9,000.
        EXPECT_LE(pieces, 10U) << threads << " threads";
    }
}

TEST(WriteModel, ASinkThatRefusesEndsTheWriteAsFailed) {
    SmfModel model = LargeModel();
    for (const unsigned threads : {1U, 8U}) {
        std::size_t calls = 0;
        // The sink accepts two pieces and refuses the third. LargeModel gives more pieces than
        // that, so a count still at 3 after Finish shows that pieces the workers may already have
        // formatted were held back.
        TextOut out([&](std::string_view) { return ++calls < 3; }, threads);
        WriteModel(out, model, Options(OutputVersion::V4));
        EXPECT_FALSE(out.Finish()) << threads << " threads";
        EXPECT_EQ(calls, 3U); // nothing more is handed on after the refusal
    }
}

} // namespace
} // namespace quorvel
