// quorvel-cli import and export, through the command line's own entry point.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/cli.h"
#include "model/read_file.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

// What one command leaves behind: its exit code and the full text of both streams, kept apart so
// that a test can require one of them to be empty or to hold a single line.
struct CliRun {
    int exit;
    std::string out, err;
};

// Runs the command line inside the test process, with string streams and a settings store in
// memory. Every test gets a new folder and an empty store, but several Cli calls within one test
// share both.
class InterchangeCli : public ::testing::Test {
protected:
    CliRun Cli(std::vector<std::string> args) {
        std::ostringstream out, err;
        const int exit = RunCli(args, out, err, settings);
        return CliRun{exit, out.str(), err.str()};
    }

    // A small SMF model with one face whose index lies outside its part.
    std::string SmfFile(const std::string& name) {
        const std::string path = dir / name;
        // The row "4,2,3,0" announces 4 vertices, 2 frames and 3 faces, so eight vertex rows
        // follow, four for each frame. Valid indexes run from 0 to 3, which makes the last face,
        // "0,1,9", the one that cannot be drawn. Tests below rely on the two frames and on exactly
        // one bad face.
        test::WriteBytes(path, test::CrLf({"C3DMODEL", "4", "1", "0,50.000000", "Body", "0", "0", "4,2,3,0",
                                           "1,0,0,0,0,skin.png", "0,0,0,0,0,1,0,0", "1,0,0,0,0,1,1,0",
                                           "0,1,0,0,0,1,0,1", "1,1,0,0,0,1,1,1", "0,0,1,0,0,1,0,0",
                                           "1,0,1,0,0,1,1,0", "0,1,1,0,0,1,0,1", "1,1,1,0,0,1,1,1", "0,1,2",
                                           "1,3,2", "0,1,9"}));
        return path;
    }

    std::string Fixture(const std::string& name) { return test::DataPath("interchange/" + name); }

    test::TempDir dir;
    test::MemorySettingsStore settings;
};

TEST_F(InterchangeCli, ImportNamesTheOutputAfterTheInputAndWritesItsImagesBeside) {
    // No -o is given, so the output takes the input's stem, "two_objects", inside the --out-dir
    // folder. The version name "4a" reads back as number 5.
    const CliRun run = Cli({"import", Fixture("two_objects.glb"), "--out-dir", dir.path().string(), "-s", "4a"});
    EXPECT_EQ(run.exit, kExitDone) << run.err;
    EXPECT_EQ(run.out, "Saved as : " + (dir / "two_objects.smf") + " !\n");
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"metal.png", "two_objects.smf", "wood.png"}));
    const ReadResult read = ReadModelFile(dir / "two_objects.smf");
    ASSERT_TRUE(read.ok()) << read.fault;
    EXPECT_EQ(read.model.version, 5); // as -s asked
    ASSERT_EQ(read.model.parts.size(), 2U);
    EXPECT_EQ(read.model.parts[0].name, "Crate");
}

TEST_F(InterchangeCli, ImportWritesTheStoredVersionUnlessTheCommandLineSaysOtherwise) {
    // The stored version counts only when -s is absent: the first run writes version 3, and the
    // second, with the setting still in place, writes 2. The second run also replaces the first
    // one's file, as -n is not given.
    settings.values[{"SaveOptions", "Version"}] = "3";
    const std::string out = dir / "crate.smf";
    CliRun run = Cli({"import", Fixture("two_objects.stl"), "-o", out});
    ASSERT_EQ(run.exit, kExitDone) << run.err;
    EXPECT_EQ(ReadModelFile(out).model.version, 3);
    run = Cli({"import", Fixture("two_objects.stl"), "-o", out, "-s", "2"});
    ASSERT_EQ(run.exit, kExitDone) << run.err;
    EXPECT_EQ(ReadModelFile(out).model.version, 2);
}

TEST_F(InterchangeCli, VerboseImportTellsTheAnimationTakenAndTheFilesWritten) {
    const std::string out = dir / "tube.smf";
    const CliRun run = Cli({"import", "-v", Fixture("skinned.glb"), "-o", out, "--fps", "12"});
    EXPECT_EQ(run.exit, kExitDone) << run.err;
    EXPECT_NE(run.out.find("animation \"RigAction\": 5 frames at 12 per second"), std::string::npos) << run.out;
    // The newline is part of the search, so the path has to end its line in the output.
    EXPECT_NE(run.out.find(out + "\n"), std::string::npos) << run.out;
    const ReadResult read = ReadModelFile(out);
    ASSERT_TRUE(read.ok()) << read.fault;
    // The same five frames must be in the written file as in the message, so the report cannot
    // drift from the result.
    EXPECT_EQ(read.model.parts[0].frameCount, 5);
}

TEST_F(InterchangeCli, AFileThatCannotBeReadIsAFaultOnOneLineAndNothingIsWritten) {
    const std::string broken = dir / "broken.glb";
    // The text begins with "glTF", the magic of a binary glTF file, but no valid header follows.
    // The loop's second input is never created, so damaged and absent files must give the same
    // kind of message.
    test::WriteBytes(broken, "glTF not really");
    for (const std::string& input : {broken, dir / "absent.obj"}) {
        const CliRun run = Cli({"import", input, "-o", dir / "out.smf"});
        EXPECT_EQ(run.exit, kExitRefused);
        EXPECT_TRUE(run.err.starts_with(input + ": Source read error: ")) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    // One listing after both runs is enough: neither may have created out.smf.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"broken.glb"});
}

TEST_F(InterchangeCli, NoClobberKeepsAnExistingOutput) {
    const std::string out = dir / "model.smf";
    // The old content is not a model, so any write by the import would change it.
    test::WriteBytes(out, "mine");
    const CliRun run = Cli({"import", "-n", Fixture("two_objects.obj"), "-o", out});
    EXPECT_EQ(run.exit, kExitRefused);
    EXPECT_NE(run.err.find("Not replacing existing file"), std::string::npos) << run.err;
    EXPECT_EQ(test::ReadBytes(out), "mine");
}

// A face that cannot be drawn is left out and counted, yet the export still ends with kExitDone.
TEST_F(InterchangeCli, ExportWritesTheFormatOfTheExtensionAndCountsSkippedFaces) {
    const std::string smf = SmfFile("box.smf");
    const CliRun run = Cli({"export", smf, "-o", dir / "box.gltf"});
    EXPECT_EQ(run.exit, kExitDone) << run.err;
    EXPECT_EQ(run.out, "Exported as : " + (dir / "box.gltf") + " ! (1 face skipped: a vertex index outside its part)\n");
    // The folder is listed before the OBJ export, which adds files of its own. The glTF export
    // wrote two files, though its message names only box.gltf.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"box.bin", "box.gltf", "box.smf"}));
    // Frame 2 is the last one of this model, the upper end of what --frame accepts. With -q the
    // success line is dropped altogether, including the count of skipped faces.
    const CliRun obj = Cli({"export", smf, "-o", dir / "box.obj", "--frame", "2", "-q"});
    EXPECT_EQ(obj.exit, kExitDone) << obj.err;
    EXPECT_EQ(obj.out, "");
    // The material file refers to the texture by name, although no skin.png exists in the folder.
    EXPECT_NE(test::ReadBytes(dir / "box.mtl").find("map_Kd skin.png"), std::string::npos);
}

// One command line that must be refused. The name becomes part of the test's name, so it has to be
// unique and made of letters and digits; says is only the start of the message, after the
// program's name.
struct UsageCase {
    const char* name;
    std::vector<std::string> args; // "IN" stands for an SMF model, "DIR/" for the test's folder
    const char* says;
};

// WithParamInterface adds the parameter alone, because InterchangeCli already brings the
// ::testing::Test base that TestWithParam would bring a second time.
class InterchangeUsage : public InterchangeCli, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(InterchangeUsage, IsExitTwoAndWritesNothing) {
    const std::string smf = SmfFile("in.smf");
    std::vector<std::string> args;
    // The argument is copied because parameters are constant and shared. "IN" is replaced only as
    // a whole word, while "DIR/out.fbx" loses its first four characters and becomes out.fbx in the
    // test's folder.
    for (std::string arg : GetParam().args) {
        if (arg == "IN")
            arg = smf;
        else if (arg.starts_with("DIR/"))
            arg = dir / arg.substr(4);
        args.push_back(arg);
    }
    const CliRun run = Cli(args);
    EXPECT_EQ(run.exit, kExitUsage);
    EXPECT_TRUE(run.err.starts_with(std::string("quorvel-cli: ") + GetParam().says)) << run.err;
    // The model made at the start must be the only file left, so a refused command creates no
    // output.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"in.smf"});
}

// FrameTooHigh expects "from 1 to 2", a range that comes from the two frames of the model, so that
// refusal depends on the content of the input and not on the arguments alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterchangeUsage,
    ::testing::Values(UsageCase{"UnknownExtension", {"export", "IN", "-o", "DIR/out.fbx"}, "OUTPUT must end in"},
                      UsageCase{"NoOutput", {"export", "IN"}, "export needs -o OUTPUT"},
                      UsageCase{"FrameOfGltf", {"export", "IN", "-o", "DIR/o.glb", "--frame", "1"}, "--frame applies"},
                      UsageCase{"FrameTooHigh", {"export", "IN", "-o", "DIR/o.stl", "--frame", "3"},
                                "--frame must be a number from 1 to 2"},
                      UsageCase{"FpsOfObj", {"export", "IN", "-o", "DIR/o.obj", "--fps", "30"}, "--fps applies"},
                      UsageCase{"ScaleOnExport", {"export", "IN", "-o", "DIR/o.obj", "--scale", "2"},
                                "--scale does not apply to export"},
                      UsageCase{"FpsNotANumber", {"import", "IN", "-o", "DIR/o.smf", "--fps", "fast"}, "--fps must be"},
                      UsageCase{"ScaleZero", {"import", "IN", "-o", "DIR/o.smf", "--scale", "0"}, "--scale must not be 0"},
                      UsageCase{"TwoInputs", {"import", "IN", "IN"}, "import takes one FILE"}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace quorvel
