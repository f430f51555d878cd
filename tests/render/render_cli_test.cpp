// quorvel-cli render and quorvel-thumbnailer, run in this process: the files they write and
// the faults they tell.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "render/png_file.h"
#include "tests/support/test_support.h"
#include "thumbnailer/thumbnailer.h"

namespace quorvel {
namespace {

struct Ran {
    // Stays at -1 until the program has returned its exit code.
    int exit = -1;
    std::string out;
    std::string err;
};

// Each call makes its own settings store, so no setting carries over from one run to the next. The
// streams are local too, and their text is copied out once the program has returned.
Ran Cli(std::vector<std::string> args) {
    test::MemorySettingsStore settings;
    std::ostringstream out;
    std::ostringstream err;
    Ran ran;
    ran.exit = RunCli(args, out, err, settings);
    ran.out = out.str();
    ran.err = err.str();
    return ran;
}

// Works as Cli does, but the thumbnailer is given no settings.
Ran Thumbnailer(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    Ran ran;
    ran.exit = RunThumbnailer(args, out, err);
    ran.out = out.str();
    ran.err = err.str();
    return ran;
}

// Whether pictures can be drawn here at all; the Windows build has no offscreen context.
bool CanDraw() {
#ifdef _WIN32
    return false;
#else
    // The tests that draw also read their pictures back, so they need the PNG reader as well.
    return CanReadPng();
#endif
}

RgbaImage ReadPicture(const std::string& path) {
    std::optional<RgbaImage> image = ReadPng(path, 1U << 24U);
    // A function that returns a value cannot use ASSERT, so a failed read is recorded here and an
    // empty picture goes back.
    EXPECT_TRUE(image.has_value()) << path;
    return image ? std::move(*image) : RgbaImage{};
}

// The tests rely on this model having two frames and two parts: the numbers in walk_2.png and in
// the "from 1 to 2" faults come from it.
const std::string kModel = test::DataPath("box_walk.smf");

TEST(RenderCommand, WritesOnePictureOfTheSizeAsked) {
    if (!CanDraw())
        GTEST_SKIP() << "no offscreen drawing in this build";
    test::TempDir folder;
    const Ran ran = Cli({"render", kModel, "-o", folder / "box.png", "--size", "120x80"});
    EXPECT_EQ(ran.exit, kExitDone) << ran.err;
    EXPECT_EQ(ran.out, "File Saved as : " + (folder / "box.png") + " !\n");
    EXPECT_EQ(ran.err, "");
    const RgbaImage image = ReadPicture(folder / "box.png");
    EXPECT_EQ(image.width, 120);
    EXPECT_EQ(image.height, 80);
    // The middle pixel is opaque and the corner fully transparent: the model was drawn, and the
    // background left clear.
    EXPECT_EQ(image.At(60, 40)[3], 255);
    EXPECT_EQ(image.At(0, 0)[3], 0);
    // The picture is the only file left, so no working file stays behind.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"box.png"});
}

// The placeholder {frame} becomes the frame's number, counted from 1.
TEST(RenderCommand, WritesEveryFrameUnderItsNumber) {
    if (!CanDraw())
        GTEST_SKIP() << "no offscreen drawing in this build";
    test::TempDir folder;
    const Ran ran = Cli({"render", kModel, "-o", folder / "walk_{frame}.png", "--all-frames", "--size=64x64", "-v"});
    EXPECT_EQ(ran.exit, kExitDone) << ran.err;
    // The first line names the last file saved; -v adds the full list below it, in frame order.
    EXPECT_EQ(ran.out, "Last File Saved : " + (folder / "walk_2.png") + " !\n" + (folder / "walk_1.png") + "\n" +
                           (folder / "walk_2.png") + "\n");
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"walk_1.png", "walk_2.png"}));
    // Different pixels show that the frame itself changed and not just the file's name.
    EXPECT_NE(ReadPicture(folder / "walk_1.png").pixels, ReadPicture(folder / "walk_2.png").pixels);
}

TEST(RenderCommand, KeepsAnExistingPictureWithNoClobber) {
    if (!CanDraw())
        GTEST_SKIP() << "no offscreen drawing in this build";
    test::TempDir folder;
    // Only the last output exists. A run that looked at each file just before writing it would
    // have saved walk_1.png before it met this one, so all the names must be checked first.
    test::WriteBytes(folder / "walk_2.png", "mine");
    const Ran ran = Cli({"render", kModel, "-o", folder / "walk_{frame}.png", "--all-frames", "-n"});
    EXPECT_EQ(ran.exit, kExitRefused);
    EXPECT_EQ(ran.err, kModel + ": File Not Saved: Not replacing existing file " + (folder / "walk_2.png") + "\n");
    // Nothing at all is written, not even the frame before.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"walk_2.png"});
    EXPECT_EQ(test::ReadBytes(folder / "walk_2.png"), "mine");
}

// The test works on a copy, so a failure spoils that and not the shared model. It needs no check
// for drawing, since the refusal is the same in a build that cannot draw.
TEST(RenderCommand, NeverWritesOverTheModelItDraws) {
    test::TempDir folder;
    const std::string model = folder / "walk.smf";
    const std::string bytes = test::ReadBytes(kModel);
    test::WriteBytes(model, bytes);
    // Both names lead to the same file but are spelt differently, so comparing the texts would
    // catch only the first.
    std::vector<std::string> outputs{model, folder / "./walk.smf"};
#ifndef _WIN32
    // The link has a harmless name of its own and still leads to the model. Windows usually asks
    // for special rights to make one, so the case is left out there.
    std::filesystem::create_symlink(model, folder.path() / "link.png");
    outputs.push_back(folder / "link.png");
#endif
    for (const std::string& output : outputs) {
        const Ran ran = Cli({"render", model, "-o", output});
        EXPECT_EQ(ran.exit, kExitRefused) << output;
        // The line starts with the model; the output is named where it is spelt otherwise.
        EXPECT_EQ(ran.err, model + ": File Not Saved: Not replacing the model it draws" +
                               (output == model ? "" : " " + output) + "\n");
        // The refusal must come before the output is opened for writing, which would already have
        // emptied the model.
        EXPECT_EQ(test::ReadBytes(model), bytes) << output;
    }
}

TEST(RenderCommand, RefusesWhatItCannotTake) {
    struct Case {
        std::vector<std::string> args;
        std::string fault;
    };
    // The numbers are checked against both ends: a width of 0 and a height of 99999 lie outside 1
    // to 16384, and frame 3 and part 0 outside 1 to 2. "nan" can be read as a floating-point
    // number, yet it is no angle and is refused as "left" is.
    const Case cases[] = {
        {{"render", kModel}, "render needs -o OUTPUT.png"},
        {{"render", kModel, "-o", "a.png", "--all-frames"},
         "--all-frames needs {frame} in the output's name, e.g. walk_{frame}.png"},
        {{"render", kModel, "-o", "a.png", "--frame", "1", "--all-frames"}, "--frame and --all-frames exclude each other"},
        {{"render", kModel, "-o", "a.png", "--size", "100"}, "--size must be WIDTHxHEIGHT, each from 1 to 16384"},
        {{"render", kModel, "-o", "a.png", "--size", "0x10"}, "--size must be WIDTHxHEIGHT, each from 1 to 16384"},
        {{"render", kModel, "-o", "a.png", "--size", "20x99999"}, "--size must be WIDTHxHEIGHT, each from 1 to 16384"},
        {{"render", kModel, "-o", "a.png", "--yaw", "left"}, "--yaw must be a number of degrees"},
        {{"render", kModel, "-o", "a.png", "--pitch", "nan"}, "--pitch must be a number of degrees"},
        {{"render", kModel, "-o", "a.png", "--frame", "3"}, "--frame must be a number from 1 to 2"},
        {{"render", kModel, "-o", "a.png", "--part", "0"}, "--part must be a number from 1 to 2"},
        {{"render", kModel, "-o", "a.png", "--smf-version", "4"}, "--smf-version does not apply to render"},
        {{"render", kModel, kModel, "-o", "a.png"}, "render takes one FILE"},
    };
    for (const Case& c : cases) {
        // Each case gets a new folder, so a file left by one cannot be blamed on another.
        test::TempDir folder;
        std::vector<std::string> args = c.args;
        // The plain name in the table is turned into a path in that folder, so a picture written
        // by mistake would land there and be seen by the last check.
        for (std::string& arg : args)
            if (arg == "a.png")
                arg = folder / "a.png";
        const Ran ran = Cli(args);
        EXPECT_EQ(ran.exit, kExitUsage) << c.fault;
        // Only the first line is compared; further lines may follow it. With no line break find
        // gives npos, and the whole text is taken.
        EXPECT_EQ(ran.err.substr(0, ran.err.find('\n')), "quorvel-cli: " + c.fault);
        EXPECT_TRUE(folder.Files().empty()) << c.fault;
    }
}

TEST(RenderCommand, TellsAReadFaultWithItsLine) {
    test::TempDir folder;
    const Ran ran = Cli({"render", test::DataPath("not_smf.smf"), "-o", folder / "a.png"});
    EXPECT_EQ(ran.exit, kExitRefused);
    // The fault has the form path, line, reason; the 1 is the first line, where the file's opening
    // word is judged.
    EXPECT_EQ(ran.err, test::DataPath("not_smf.smf") +
                           ":1: Source read error: Not SMF: the file begins with 'HELLO'; an SMF file begins with C3DMODEL\n");
    EXPECT_TRUE(folder.Files().empty());
}

#ifdef _WIN32
// In this build even a good model and a good command line end in a refusal, with the reason told
// and no file made.
TEST(RenderCommand, TellsWhyThisBuildCannotDraw) {
    test::TempDir folder;
    const Ran ran = Cli({"render", kModel, "-o", folder / "a.png"});
    EXPECT_EQ(ran.exit, kExitRefused);
    EXPECT_EQ(ran.err, kModel + ": Render error: drawing without a window needs EGL or OSMesa, which this "
                                "Windows build does not have\n");
    EXPECT_TRUE(folder.Files().empty());
}
#endif

TEST(Thumbnailer, WritesASquarePictureWithTheModelInTheMiddle) {
    if (!CanDraw())
        GTEST_SKIP() << "no offscreen drawing in this build";
    test::TempDir folder;
    // File managers may hand over a file URI instead of a path; both forms must give the same kind
    // of picture.
    for (const std::string& input : {kModel, "file://" + kModel}) {
        const Ran ran = Thumbnailer({"-s", "128", input, folder / "t.png"});
        EXPECT_EQ(ran.exit, 0) << ran.err;
        EXPECT_EQ(ran.err, "");
        const RgbaImage image = ReadPicture(folder / "t.png");
        EXPECT_EQ(image.width, 128);
        EXPECT_EQ(image.height, 128);
        EXPECT_EQ(image.At(64, 64)[3], 255) << input;
        EXPECT_EQ(image.At(0, 0)[3], 0) << input;
    }
}

TEST(Thumbnailer, DrawsALargeModelFromSomeOfItsTriangles) {
    if (!CanDraw())
        GTEST_SKIP() << "no offscreen drawing in this build";
    test::TempDir folder;
    // Both runs ask for 64 pixels, in two spellings of the option, so the pictures have the same
    // size and can differ only through the triangle limit.
    const Ran all = Thumbnailer({"-s64", kModel, folder / "all.png"});
    const Ran some = Thumbnailer({"--size=64", "--max-triangles", "4", kModel, folder / "some.png"});
    EXPECT_EQ(all.exit, 0) << all.err;
    EXPECT_EQ(some.exit, 0) << some.err;
    EXPECT_NE(ReadPicture(folder / "all.png").pixels, ReadPicture(folder / "some.png").pixels);
}

// Two kinds of failure are told apart by the exit code: 1 when the input cannot be used, 2 when
// the command line is wrong.
TEST(Thumbnailer, WritesNothingForAFileItCannotDraw) {
    test::TempDir folder;
    // Its one face names a vertex the part does not have.
    std::string faceless = test::SmfText({{"BODY", 3, 1, 1}});
    // The part has three vertices, numbered 0 to 2, so 9 lies outside and its only face is
    // skipped. The search runs from the end, so an equal run of digits earlier in the text stays
    // as it is. If the text were not found, replace would throw instead of leaving a good model.
    faceless.replace(faceless.rfind("0,1,2"), 5, "0,1,9");
    test::WriteBytes(folder / "faceless.smf", faceless);
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string err; // its start
    };
    const std::string out = folder / "t.png";
    // A limit of 1K is 1024 bytes, less than the model's 2.2 KiB, so the file is refused for its
    // size although it could be drawn. 9Q fails earlier, as an option, because Q is no known unit.
    const Case cases[] = {
        {{"-s", "64", test::DataPath("not_smf.smf"), out}, 1, test::DataPath("not_smf.smf") + ":1: Source read error: Not SMF"},
        {{"-s", "64", folder / "missing.smf", out}, 1, folder / "missing.smf" + ": Source read error: File cannot be opened"},
        {{"-s", "64", "--max-size", "1K", kModel, out}, 1,
         kModel + ": a file of 2.2 KiB is more than a thumbnail reads (1 KiB, --max-size)"},
        {{"-s", "64", folder / "faceless.smf", out}, 1, folder / "faceless.smf" + ": the model has no face to draw"},
        {{kModel, out}, 2, "quorvel-thumbnailer: -s SIZE is needed"},
        {{"-s", "0", kModel, out}, 2, "quorvel-thumbnailer: -s must be a whole number above 0"},
        {{"-s", "64", kModel}, 2, "quorvel-thumbnailer: INPUT and OUTPUT.png are needed, and nothing more"},
        {{"-s", "64", "--max-size", "9Q", kModel, out}, 2,
         "quorvel-thumbnailer: --max-size must be a whole number above 0, with K, M or G after it"},
        {{"-s", "64", "--colour", kModel, out}, 2, "quorvel-thumbnailer: unknown option --colour"},
    };
    for (const Case& c : cases) {
        const Ran ran = Thumbnailer(c.args);
        EXPECT_EQ(ran.exit, c.exit) << c.err;
        // Only as much as the table gives is compared, so a case can leave out the rest of a long
        // message.
        EXPECT_EQ(ran.err.substr(0, c.err.size()), c.err);
        // The input made above must be the only file in the folder: no picture, and no
        // half-written one either.
        EXPECT_EQ(folder.Files(), std::vector<std::string>{"faceless.smf"}) << c.err;
    }
}

} // namespace
} // namespace quorvel
