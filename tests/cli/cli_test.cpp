/*
 * Runs the command line inside the test's own process: each test passes a list of words to RunCli,
 * which writes to two streams, and then checks the exit status, both texts and the files left in a
 * temporary folder. Stored preferences come from a settings store that a test can fill before the
 * call. Calls within one test share that folder and store, so later steps often rely on files that
 * earlier ones wrote. Where memory has to run out, the command runs in a child process under an
 * address-space limit, and its result comes back as text.
 */
#include "cli/cli.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "io/utf8_path.h"
#include "model/read_file.h"
#include "operations/file_lists.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using test::PartShape;
namespace fs = std::filesystem;

struct CliRun {
    // The tests expect 0 for success and for help, 1 for a fault with a file or with the output,
    // and 2 for a fault in the words of the command, which also prints the usage text.
    int exit;
    std::string out, err;
};

// GoogleTest builds a new fixture for each TEST_F, so no file or setting passes from one test to
// the next. Within a test both stay, and a second Cli call sees what the first one left.
class CliTest : public ::testing::Test {
protected:
    // Both streams are new for each call, so the returned texts hold the output of this call
    // alone, while settings is the fixture's own and keeps its values between calls.
    CliRun Cli(std::vector<std::string> args) {
        std::ostringstream out, err;
        const int exit = RunCli(args, out, err, settings);
        return CliRun{exit, out.str(), err.str()};
    }

    // Writes a model of the given parts into the test's folder and returns its full path, ready to
    // be used as a FILE word. A shape lists name, vertices, frames and faces, then optionally a
    // texture.
    std::string File(const std::string& name, const std::vector<PartShape>& parts) {
        const std::string path = dir / name;
        test::WriteBytes(path, test::SmfText(parts));
        return path;
    }

    test::TempDir dir;
    test::MemorySettingsStore settings;
};

TEST_F(CliTest, InfoPrintsTheSixStatistics) {
    // Vertices add up to 10 + 20 + 30 = 60 and faces to 5 + 6 + 7 = 18. The 1 in each shape is its
    // number of frames, so the model is not animated.
    const std::string path = File("three.smf", {{"A", 10, 1, 5}, {"B", 20, 1, 6}, {"C", 30, 1, 7}});
    const CliRun run = Cli({"info", path});
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.out, "version: 4\nparts: 3\nvertices: 60\nfaces: 18\nframes: 1\nanimated: no\n");
    EXPECT_EQ(run.err, "");
}

// As compilers tell them, so that editors and build logs jump to the place.
TEST_F(CliTest, ReadFaultsAreOneLineNamingFileAndLine) {
    const std::string path = dir / "bad.smf";
    // The x stands on the fourth line, after the magic word, the version and a count, which is why
    // the fault says :4: after the path.
    test::WriteBytes(path, "C3DMODEL\r\n4\r\n1\r\nx,50\r\n");
    const CliRun run = Cli({"info", path});
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, path + ":4: Source read error: Invalid Auto Detail Flag: 'x' is not a whole number\n");
    // A file that cannot be opened has no line to point at, so the path is followed directly by
    // the message.
    EXPECT_EQ(Cli({"info", dir / "none.smf"}).err,
              (dir / "none.smf") + ": Source read error: File cannot be opened: No such file or directory\n");
}

TEST_F(CliTest, FormatTakesStoredPreferencesUnlessOptionsSayOtherwise) {
    const std::string path = File("my barrel.smf", {{"A", 3, 1, 1, "wall.bmp"}});
    // The stored Version is on another scale than --smf-version: 5 is accepted here, while
    // UsageFaultsExitWithTwo shows the option refusing 5.
    settings.values[{"SaveOptions", "Version"}] = "5";
    settings.values[{"SaveOptions", "Bump"}] = "0";
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);

    CliRun run = Cli({"format", path, "--out-dir", out});
    EXPECT_EQ(run.exit, 0) << run.err;
    // The output name is New plus the source's name with its space dropped: "my barrel.smf"
    // becomes Newmybarrel.smf.
    EXPECT_EQ(run.out, "Saved as : Newmybarrel.smf !\n");
    EXPECT_NE(test::ReadBytes(out + "/Newmybarrel.smf").find("WALL.TIF\r\n\"WALL_bump.TIF\"\r\n"),
              std::string::npos);

    // Here the option stands before the command and --out-dir before the file, so this run also
    // shows that the order of the words is free. It writes over the output of the first run.
    run = Cli({"--smf-version", "2", "format", "--out-dir", out, path});
    EXPECT_EQ(run.exit, 0) << run.err;
    // The 14 characters are C3DMODEL (8), a line end (2), the version digit (1), a line end (2)
    // and the first digit of the next line (1).
    EXPECT_EQ(test::ReadBytes(out + "/Newmybarrel.smf").substr(0, 14), "C3DMODEL\r\n2\r\n1");
}

// The forms of git and GNU tools: the value after "=" or glued to the letter, flags together.
TEST_F(CliTest, OptionsTakeTheirLongShortAndJoinedForms) {
    const std::string path = File("walk.smf", {{"Body", 2, 3, 1}});
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);
    // In -qs3 the q is a flag and the s takes the rest of the word, 3, as its value. 4a gives 4
    // here because only one character of the version line is compared.
    const struct {
        std::vector<std::string> args;
        std::string version; // the second line of the file written
    } cases[] = {
        {{"--smf-version", "2"}, "2"},
        {{"--smf-version=3"}, "3"},
        {{"-s", "4a"}, "4"},
        {{"-s2"}, "2"},
        {{"-qs3"}, "3"},
        {{"--out-dir=" + out, "-s", "2"}, "2"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"format", path, "--out-dir", out};
        // The options of the case go behind the common words, so the last case gives --out-dir
        // twice, both times with the same folder.
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun run = Cli(args);
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(run.exit, 0) << run.err;
        // Eleven characters reach just past the version digit: 8 for C3DMODEL, 2 for the line end
        // and 1 for the digit. Each case writes the same file anew, so a run that wrote nothing
        // would leave the version of the case before.
        EXPECT_EQ(test::ReadBytes(out + "/Newwalk.smf").substr(0, 11), "C3DMODEL\r\n" + c.version);
    }
    // v4a is version 4 with the marker in every part.
    Cli({"format", path, "--out-dir", out, "-s4a"});
    EXPECT_NE(test::ReadBytes(out + "/Newwalk.smf").find("\r\nv1\r\n"), std::string::npos);
}

TEST_F(CliTest, OperationsAndTheirMessages) {
    // Two parts of three frames each: rip --all therefore ends at step03 and strip --all at part
    // 02.
    const std::string anim = File("walk.smf", {{"Body", 2, 3, 1}, {"Arm L", 2, 3, 1}});
    const std::string a = File("a.smf", {{"A", 2, 1, 1}});
    const std::string b = File("b.smf", {{"B", 2, 1, 1}});
    const std::string other = File("other.smf", {{"C", 5, 1, 1}});
    const std::string out = dir.path().string();
    // The rows run in order in one folder, and the checks after the loop read files that these
    // rows wrote. A single part drops the space of its name (ArmL.smf), while --all puts a number
    // in front and keeps it (02Arm L.smf). The vertex mismatch arises because a.smf has 2 vertices
    // and other.smf has 5.
    const struct {
        std::vector<std::string> args;
        int exit;
        std::string out, err;
    } cases[] = {
        {{"rip", anim, "--frame", "2", "--out-dir", out}, 0, "File Saved as : Frame2.smf !\n", ""},
        {{"rip", anim, "--all", "--base", "step", "--out-dir", out},
         0,
         "Last File Saved : step03.smf !\n",
         ""},
        {{"strip", anim, "--part", "2", "--out-dir", out}, 0, "File Saved as : ArmL.smf !\n", ""},
        {{"strip", anim, "--all", "--out-dir", out}, 0, "Last File Saved : 02Arm L.smf !\n", ""},
        {{"strip", anim, "--all", "--names", "base", "--out-dir", out},
         0,
         "Last File Saved : NewFile02.smf !\n",
         ""},
        {{"animate", a, b, a, "--out-dir", out}, 0, "File Saved as : NewFile.SMF !\n", ""},
        {{"merge", "--base", "joined", a, b, "--out-dir", out}, 0, "File Saved as : joined.SMF !\n", ""},
        {{"animate", a, other, "--out-dir", out},
         1,
         "",
         other + ":8: Source read error: Vertex Count Mismatch in " + other + "\n"},
        {{"merge", a, dir / "gone.smf", "--out-dir", out},
         1,
         "",
         (dir / "gone.smf") + ": Source read error: File cannot be opened: No such file or directory\n"},
        {{"rip", anim, "--frame", "1", "--base", "*.SMF", "--out-dir", out},
         1,
         "",
         anim + ": File Not Saved: No Base Name\n"},
        {{"rip", a, "--all", "--out-dir", out}, 1, "", a + ": File Not Saved: Nothing to Extract\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exit, c.exit) << c.args[0] << " " << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
    }
    // The message for --all names the last file only, so the first one of each series is looked up
    // here.
    EXPECT_TRUE(std::filesystem::exists(dir / "step01.smf"));
    EXPECT_TRUE(std::filesystem::exists(dir / "01Body.smf"));
    // A file listed twice is joined once: two frames, not three.
    EXPECT_NE(test::ReadBytes(dir / "NewFile.SMF").find("\r\n2,2,1,0\r\n"), std::string::npos);
}

TEST_F(CliTest, SeveralFilesEachGetTheirOwnOutcomeAndAFaultStopsNoneOfTheOthers) {
    const std::string a = File("a.smf", {{"A", 2, 1, 1}});
    const std::string bad = dir / "bad.smf";
    test::WriteBytes(bad, "C3DMODEL\r\n7\r\n");
    const std::string c = File("c.smf", {{"C", 3, 2, 1}, {"D", 3, 2, 1}});
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);

    CliRun run = Cli({"format", a, bad, c, "--out-dir", out});
    EXPECT_EQ(run.exit, 1);
    // With several files each outcome starts with the path it belongs to; with one file the same
    // message stands alone.
    EXPECT_EQ(run.out, a + ": Saved as : Newa.smf !\n" + c + ": Saved as : Newc.smf !\n");
    EXPECT_EQ(run.err, bad + ":2: Source read error: Invalid version: version 7; SMF files are of version 2, 3 or 4\n");
    EXPECT_EQ(test::FilesIn(out), (std::vector<std::string>{"Newa.smf", "Newc.smf"}));

    run = Cli({"info", a, bad, c});
    EXPECT_EQ(run.exit, 1);
    // Vertices are counted over all frames: c.smf has 2 parts of 3 vertices in 2 frames, 2 * 3 * 2
    // = 12. Faces are counted once per part, which gives 2. An empty line separates the blocks of
    // two files.
    EXPECT_EQ(run.out, "file: " + a +
                           "\nversion: 4\nparts: 1\nvertices: 2\nfaces: 1\nframes: 1\nanimated: no\n"
                           "\nfile: " +
                           c + "\nversion: 4\nparts: 2\nvertices: 12\nfaces: 2\nframes: 2\nanimated: yes\n");
    EXPECT_EQ(run.err, bad + ":2: Source read error: Invalid version: version 7; SMF files are of version 2, 3 or 4\n");

    test::WriteBytes(dir / "lf1.smf", "a\nb\n");
    test::WriteBytes(dir / "lf2.smf", "c\n");
    run = Cli({"fix", dir / "lf1.smf", dir / "missing.smf", dir / "lf2.smf"});
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.out, (dir / "lf1.smf") + ": File Saved\n" + (dir / "lf2.smf") + ": File Saved\n");
    EXPECT_EQ(run.err, (dir / "missing.smf") + ": File Not Saved: File cannot be opened\n");
    // lf2.smf comes after the missing file, so its converted line end shows that fix went on past
    // the fault.
    EXPECT_EQ(test::ReadBytes(dir / "lf2.smf"), "c\r\n");

    // All of them good: exit 0.
    EXPECT_EQ(Cli({"info", a, c}).exit, 0);
}

TEST_F(CliTest, VerboseListsEveryFileWrittenAndQuietPrintsNothingButFaults) {
    const std::string anim = File("walk.smf", {{"Body", 2, 3, 1}});
    const std::string out = dir / "out";
    std::filesystem::create_directory(out);
    // Joins folder and name through std::filesystem, so that the expected line has the platform's
    // own separator, and adds the line end of the listing.
    const auto written = [&](const char* name) {
        return (std::filesystem::path(out) / name).string() + "\n";
    };
    CliRun run = Cli({"rip", anim, "--all", "--base", "step", "--out-dir", out, "-v"});
    EXPECT_EQ(run.exit, 0) << run.err;
    // The usual message comes first, then one full path per written file in the order of the
    // frames.
    EXPECT_EQ(run.out, "Last File Saved : step03.smf !\n" + written("step01.smf") + written("step02.smf") +
                           written("step03.smf"));
    run = Cli({"fix", anim, "--verbose"});
    EXPECT_EQ(run.out, "File Saved\n" + anim + "\n");

    // The files written before a fault are listed too.
    std::filesystem::remove(std::filesystem::path(out) / "step02.smf");
    // A folder of that name stands where the second frame has to go, so the save fails there with
    // step01.smf already written. The file left by the first run had to be removed first, since a
    // folder cannot be created over it.
    std::filesystem::create_directory(std::filesystem::path(out) / "step02.smf");
    run = Cli({"rip", anim, "--all", "--base", "step", "--out-dir", out, "-v"});
    EXPECT_EQ(run.exit, 1);
    // After a fault the listing has step01.smf alone, and the "Last File Saved" message is left
    // out.
    EXPECT_EQ(run.out, written("step01.smf"));
    EXPECT_NE(run.err.find(anim + ": File Not Saved: Cannot write file step02.smf: "), std::string::npos)
        << run.err;

    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"info", anim, "-q"},
                                               {"format", anim, "--out-dir", out, "--quiet"},
                                               {"rip", anim, "--frame", "2", "--out-dir", out, "-q"}}) {
        // All three runs succeed, so quiet must leave both outputs empty; the check for Frame2.smf
        // below shows that the work was still done.
        run = Cli(args);
        EXPECT_EQ(run.exit, 0) << args.front();
        EXPECT_EQ(run.out, "") << args.front();
        EXPECT_EQ(run.err, "") << args.front();
    }
    EXPECT_TRUE(std::filesystem::exists(out + "/Frame2.smf"));
    // Quiet silences messages of success only: the fault still goes to standard error, and the
    // exit status is still 1.
    run = Cli({"info", dir / "none.smf", "-q"});
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, (dir / "none.smf") + ": Source read error: File cannot be opened: No such file or directory\n");
}

TEST_F(CliTest, NoClobberRefusesBeforeWritingAnything) {
    const std::string anim = File("walk.smf", {{"Body", 2, 3, 1}, {"Arm", 2, 3, 1}});
    const std::string out = dir.path().string();
    // The name in the way is the second of the three that rip would write. Names must therefore be
    // checked for the whole series before the first save, or step01.smf would appear in the folder
    // list below.
    test::WriteBytes(dir / "step02.smf", "mine");
    test::WriteBytes(dir / "Newwalk.smf", "mine too");
#ifdef _WIN32 // std::filesystem cannot make a symlink there
    std::filesystem::create_directory(dir / "02Arm.smf");
#else
    // The link points to nothing, so a check that follows links, as std::filesystem::exists does,
    // would call the name free. The refusal expected below needs a look at the link itself.
    std::filesystem::create_symlink("nowhere", dir / "02Arm.smf"); // a name taken by nothing but a link
#endif
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"rip", anim, "--all", "--base", "step"}, "Not replacing existing file step02.smf"},
        {{"format", anim}, "Not replacing existing file Newwalk.smf"},
        {{"strip", anim, "--all"}, "Not replacing existing file 02Arm.smf"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out-dir", out, "-n"});
        const CliRun run = Cli(args);
        EXPECT_EQ(run.exit, 1) << c.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, anim + ": File Not Saved: " + c.err + "\n");
    }
    // A joined model: written where nothing is in the way, kept where something is.
    const std::vector<std::string> merge = {"merge",     anim, "--base",      "joined",
                                            "--out-dir", out,  "--no-clobber"};
    // The first merge finds the name free and writes joined.SMF; the file is then given other
    // content so that the second merge has something to refuse.
    EXPECT_EQ(Cli(merge).exit, 0);
    test::WriteBytes(dir / "joined.SMF", "mine");
    const CliRun again = Cli(merge);
    EXPECT_EQ(again.exit, 1);
    // A merge has one output for many sources, so this fault starts with no source path, unlike
    // those of rip, format and strip above.
    EXPECT_EQ(again.err, "File Not Saved: Not replacing existing file joined.SMF\n");

    // The names are in byte order, with digits before capitals and capitals before small letters.
    EXPECT_EQ(dir.Files(),
              (std::vector<std::string>{"02Arm.smf", "Newwalk.smf", "joined.SMF", "step02.smf", "walk.smf"}))
        << "nothing more was written";
    EXPECT_EQ(test::ReadBytes(dir / "step02.smf"), "mine");
    EXPECT_EQ(test::ReadBytes(dir / "joined.SMF"), "mine");

    // Without it, outputs replace what is there, as the window does.
    EXPECT_EQ(Cli({"rip", anim, "--all", "--base", "step", "--out-dir", out}).exit, 0);
    EXPECT_NE(test::ReadBytes(dir / "step02.smf"), "mine");
}

// An output that is one of the command's own files, by its name or through a link, would lose
// the model with the save: refused before anything is written, unless --force says so.
TEST_F(CliTest, AnOutputThatWouldReplaceItsOwnSourceIsRefusedUnlessForced) {
    const std::string out = dir.path().string();
    // NewFile.SMF is the name that merge and animate give their output when no --base is set, so
    // the rows below collide with it without naming an output.
    const std::string joined = File("NewFile.SMF", {{"A", 3, 1, 1}});
    const std::string other = File("other.smf", {{"B", 3, 1, 1}});
    // NewFile01.smf is likewise the first name of rip --all without --base and of strip --all with
    // --names base. It has two frames and two parts, so that both commands have something to
    // extract.
    const std::string ripped = File("NewFile01.smf", {{"A", 3, 2, 1}, {"B", 3, 2, 1}});
    fs::create_directory(dir / "links");
#ifndef _WIN32
    // Through this link the source has another folder and another name than the output, so
    // comparing paths as text would not find that they are one file.
    fs::create_symlink(joined, dir / "links/joined.smf");
#endif
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"merge", joined, other}, "File Not Saved: would replace its own source: NewFile.SMF\n"},
        {{"animate", other, joined}, "File Not Saved: would replace its own source: NewFile.SMF\n"},
        {{"rip", ripped, "--all"}, ripped + ": File Not Saved: would replace its own source: NewFile01.smf\n"},
        {{"strip", ripped, "--all", "--names", "base"},
         ripped + ": File Not Saved: would replace its own source: NewFile01.smf\n"},
#ifndef _WIN32
        {{"merge", dir / "links/joined.smf", other}, "File Not Saved: would replace its own source: NewFile.SMF\n"},
#endif
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--out-dir", out});
        // Both sources are read as one string before the run and again after it, so a refused
        // command that changed either of them fails the test.
        const std::string before = test::ReadBytes(joined) + test::ReadBytes(ripped);
        const CliRun run = Cli(args);
        EXPECT_EQ(run.exit, 1) << c.args[0];
        EXPECT_EQ(run.out, "") << c.args[0];
        EXPECT_EQ(run.err, c.err) << c.args[0];
        EXPECT_EQ(test::ReadBytes(joined) + test::ReadBytes(ripped), before) << c.args[0];
        // The same words with --force added must now succeed, which shows that nothing but the
        // collision stopped the first run.
        args.push_back("--force");
        const CliRun forced = Cli(args);
        EXPECT_EQ(forced.exit, 0) << c.args[0] << ": " << forced.err;
        // Put the sources back for the next case.
        test::WriteBytes(joined, test::SmfText({{"A", 3, 1, 1}}));
        test::WriteBytes(ripped, test::SmfText({{"A", 3, 2, 1}, {"B", 3, 2, 1}}));
    }
    // Outputs of other names replace what is there, as before.
    test::WriteBytes(dir / "Newother.smf", "older");
    // Newother.smf exists but is not a source of this command, so it is replaced without --force.
    EXPECT_EQ(Cli({"format", other, "--out-dir", out}).exit, 0);
    EXPECT_NE(test::ReadBytes(dir / "Newother.smf"), "older");
}

// A name that holds a line break or another control character is written out, so that every
// fault stays one line.
TEST_F(CliTest, ControlCharactersInNamesAreWrittenOut) {
    // None of these files exists; the fault about opening them is what prints the name. In the
    // literals the escapes \x1b and \x7f end at the bracket and the dot, which are not hexadecimal
    // digits.
    const struct {
        std::string name, shown;
    } cases[] = {
        {"two\nlines.smf", "two\\nlines.smf"},
        {"tab\there.smf", "tab\\there.smf"},
        {"esc\x1b[31mred.smf", "esc\\x1b[31mred.smf"},
        {"cr\rdel\x7f.smf", "cr\\rdel\\x7f.smf"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli({"info", dir / c.name});
        EXPECT_EQ(run.exit, 1);
        // Only the text up to here is compared; the system's reason after it is left open.
        const std::string said = (dir / c.shown) + ": Source read error: File cannot be opened";
        EXPECT_EQ(run.err.substr(0, said.size()), said);
        // Exactly one line break, and that one at the end, means that no raw break from the name
        // got through.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.err.ends_with('\n')) << run.err;
    }
#ifndef _WIN32 // no control characters in Windows' file names
    // The files a verbose save lists, too.
    const std::string model = File("model.smf", {{"A", 3, 1, 1}});
    // The real folder has a line break in its name, while the listing must show it as a backslash
    // and an n.
    const std::string folder = dir / "out\nthere";
    fs::create_directory(PathFromUtf8(folder));
    const CliRun run = Cli({"format", model, "--out-dir", folder, "-v"});
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(run.out, "Saved as : Newmodel.smf !\n" + (dir / "out\\nthere") + "/Newmodel.smf\n");
#endif
}

// A stream that takes nothing, as a full disk behind standard output does.
class RefusingBuffer : public std::streambuf {
protected:
    // The buffer has no put area, so each single character lands here, and the end-of-file answer
    // makes the stream set its bad state.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Strings arrive here as blocks. Taking 0 characters is fewer than were offered, which the
    // stream also counts as a failed write.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST_F(CliTest, OutputThatCannotBeWrittenEndsInAFault) {
    const std::string path = File("model.smf", {{"A", 3, 1, 1}});
    RefusingBuffer refusing;
    std::ostream out(&refusing);
    std::ostringstream err;
    EXPECT_EQ(RunCli({"info", path}, out, err, settings), 1);
    EXPECT_EQ(err.str(), "quorvel-cli: cannot write standard output\n");
    // Quiet, nothing goes to standard output, and nothing fails.
    std::ostream quietOut(&refusing);
    std::ostringstream quietErr;
    // This run gets a stream of its own, because the failed write has left the first one in its
    // bad state. With -q nothing is written, so the refusing buffer is never asked and the run
    // succeeds.
    EXPECT_EQ(RunCli({"info", "-q", path}, quietOut, quietErr, settings), 0);
    EXPECT_EQ(quietErr.str(), "");
}

TEST_F(CliTest, PartNamesNeverChooseTheFolder) {
    using namespace std::string_literals;
    // The s suffix keeps the whole name a\0b; as a plain literal it would end at the null
    // character. con is a reserved device name on Windows.
    const std::string model = File("hostile.smf", {{"../../x"}, {"/abs/y"}, {"a\0b"s}, {"con"}});
    // Two folders deep on purpose: from deep/out the name ../../x would land in the test's own
    // folder, where the file list below would show it.
    const std::string out = dir / "deep/out";
    std::filesystem::create_directories(out);
    const struct {
        // Slashes and the null character become underscores while dots stay, so ../../x turns into
        // .._.._x. The reserved name con gets an underscore in front.
        std::string part, written;
    } cases[] = {{"1", ".._.._x.smf"}, {"2", "_abs_y.smf"}, {"3", "a_b.smf"}, {"4", "_con.smf"}};
    for (const auto& c : cases) {
        const CliRun run = Cli({"strip", model, "--part", c.part, "--out-dir", out});
        EXPECT_EQ(run.out, "File Saved as : " + c.written + " !\n") << run.err;
        EXPECT_TRUE(std::filesystem::exists(out + "/" + c.written)) << c.written;
    }
    const CliRun all = Cli({"strip", model, "--all", "--out-dir", out});
    // The underscore before con stays even though the number 04 already stands in front of the
    // name.
    EXPECT_EQ(all.out, "Last File Saved : 04_con.smf !\n") << all.err;
    EXPECT_TRUE(std::filesystem::exists(out + "/03a_b.smf"));
    // Nothing may appear here or in deep, the two folders above the output folder.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"deep", "hostile.smf"}));
    EXPECT_EQ(test::FilesIn(dir / "deep"), std::vector<std::string>{"out"});

    // The user's own base name is taken as given.
    std::filesystem::create_directory(out + "/sub");
    // A slash in --base does choose a folder, unlike one in a part's name: sub/mine goes into the
    // folder sub made just above.
    EXPECT_EQ(Cli({"strip", model, "--part", "1", "--base", "sub/mine", "--out-dir", out}).exit, 0);
    EXPECT_TRUE(std::filesystem::exists(out + "/sub/mine.smf"));
}

TEST_F(CliTest, AFileOfAnotherKindIsRefusedWhateverItsSize) {
    const std::string huge = dir / "huge.smf";
    // 200 << 30 bytes are 200 GiB, far too much to read in a test, so the refusal has to come from
    // the start of the file alone.
    test::WriteSparseFile(huge, "", std::uintmax_t{200} << 30);
    const std::string small = File("small.smf", {{"A", 2, 1, 1}});
    CliRun run = Cli({"info", huge});
    EXPECT_EQ(run.exit, 1);
    // Both commands end with this text, but they open the fault differently: info says Not SMF,
    // merge says Corrupted File or Not SMF.
    const std::string found = ": the file does not begin with text; an SMF file begins with C3DMODEL\n";
    EXPECT_EQ(run.err, huge + ":1: Source read error: Not SMF" + found);
    // The good file comes first, so the fault has to name the second one.
    run = Cli({"merge", small, huge, "--out-dir", dir.path().string()});
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, huge + ":1: Source read error: Corrupted File or Not SMF" + found);
}

#ifndef _WIN32 // the child under an address-space limit is a POSIX process
TEST_F(CliTest, MemoryThatRunsOutEndsEveryCommandInAFaultNamingTheFile) {
    if (test::kSanitizerReservesMemory)
        GTEST_SKIP() << test::kNoLimitUnderSanitizer;
    // An SMF start, so the whole file must be read: a gigabyte, more than the limit leaves.
    const std::string huge = dir / "huge.smf";
    // 1 << 30 bytes are 1 GiB, sixteen times the 64 MiB of address space that the child gets
    // below.
    test::WriteSparseFile(huge, "C3DMODEL\r\n4\r\n", std::uintmax_t{1} << 30);
    const std::string small = File("small.smf", {{"A", 2, 1, 1}});
    const std::string out = dir.path().string();
    const std::string fault = huge + ": Source read error: Not enough memory to read\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"info", huge}, fault},
        {{"format", huge, "--out-dir", out}, fault},
        {{"rip", huge, "--all", "--out-dir", out}, fault},
        {{"strip", huge, "--all", "--out-dir", out}, fault},
        {{"animate", small, huge, "--out-dir", out}, fault},
        {{"merge", small, huge, "--out-dir", out}, fault},
        // fix streams the file through bounded memory and has no such fault: the fixer's own
        // tests fix a file larger than the limit.
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0]);
        // The child is a process of its own, so its CliRun cannot be seen here. Status and both
        // texts are joined with bars into one string, which comes back as child.said.
        const test::ChildEnd child = test::RunWithAddressSpace(std::size_t{64} << 20, [&] {
            const CliRun run = Cli(c.args);
            return std::to_string(run.exit) + "|" + run.out + "|" + run.err;
        });
        // No signal may have ended the child: running out of memory has to become an ordinary
        // fault with status 1, as the next line checks.
        EXPECT_EQ(child.signal, 0);
        EXPECT_EQ(child.said, "1||" + c.err);
    }
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"huge.smf", "small.smf"})) << "nothing was written";
}
#endif

TEST_F(CliTest, FixConvertsInPlace) {
    const std::string path = dir / "lf.smf";
    test::WriteBytes(path, "a\nb\n");
    const CliRun run = Cli({"fix", path});
    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.out, "File Saved\n");
    // Each bare line feed becomes a carriage return and a line feed, written to the very file that
    // was read.
    EXPECT_EQ(test::ReadBytes(path), "a\r\nb\r\n");
}

#ifndef _WIN32 // std::filesystem cannot make a symlink there
TEST_F(CliTest, FixThroughASymlinkConvertsTheFileItPointsTo) {
    test::WriteBytes(dir / "real.smf", "a\nb\n");
    // The link's target is relative and resolves from the folder that holds the link.
    std::filesystem::create_symlink("real.smf", dir / "link.smf");
    const CliRun run = Cli({"fix", dir / "link.smf"});
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(test::ReadBytes(dir / "real.smf"), "a\r\nb\r\n");
    // Saving by putting a new file in place of the given path would turn the link into a plain
    // file and leave real.smf unconverted; this check and the one above rule out both.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.smf"));
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"link.smf", "real.smf"}));
}
#endif

TEST_F(CliTest, AFileThatCannotBeWrittenSaysWhy) {
    const std::string path = File("walk.smf", {{"Body", 2, 3, 1}});
    // The output folder does not exist and the command does not create it. The fault starts with
    // the source's path and then names the output that failed.
    const CliRun run = Cli({"rip", path, "--frame", "1", "--out-dir", dir / "gone"});
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, path + ": File Not Saved: Cannot write file Frame1.smf: No such file or directory\n");
}

TEST_F(CliTest, RefusalsAboutTheFileExitWithOne) {
    const std::string single = File("single.smf", {{"Body", 2, 1, 1}});
    std::vector<std::string> tooMany = {"merge"}; // none of them exists: a read would fault
    // Counting from 0 up to and including kMostFiles adds kMostFiles + 1 names, one more than
    // allowed.
    for (int i = 0; i <= kMostFiles; ++i)
        tooMany.push_back(dir / ("missing" + std::to_string(i) + ".smf"));
    // That a model has one frame or one part is told before the value is looked at: --frame x gets
    // the same note and status 1 as --frame 1, not the usage fault for a bad number.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"rip", single, "--frame", "1"}, single + ": note: Not an animated model\n"},
        {{"rip", single, "--frame", "x"}, single + ": note: Not an animated model\n"},
        {{"strip", single, "--part", "1"}, single + ": note: Model has only one part\n"},
        {tooMany, "File Not Saved: Too many files in list box\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[2]);
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exit, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"single.smf"}) << "nothing was written";
}

TEST_F(CliTest, AfterTwoDashesEveryWordIsAFile) {
    const std::string path = File("model.smf", {{"Body", 2, 1, 1}});
    const std::string out = dir.path().string();
    // The two dashes may even come before the command: the next word is still the command, and
    // --version after it is a file. In the rip row --all counts as a second file, hence the usage
    // fault with status 2.
    const struct {
        std::vector<std::string> args;
        int exit;
        std::string out, err;
    } cases[] = {
        {{"info", "--", "-odd.smf"}, 1, "", "-odd.smf: Source read error: File cannot be opened: No such file or directory\n"},
        {{"info", "--", "--help"}, 1, "", "--help: Source read error: File cannot be opened: No such file or directory\n"},
        {{"--", "info", "--version"}, 1, "", "--version: Source read error: File cannot be opened: No such file or directory\n"},
        {{"info", "--", "-q"}, 1, "", "-q: Source read error: File cannot be opened: No such file or directory\n"},
        {{"format", "--out-dir", out, "--", path}, 0, "Saved as : Newmodel.smf !\n", ""},
        {{"rip", "--", path, "--all"}, 2, "", "quorvel-cli: rip takes one FILE\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exit, c.exit);
        EXPECT_EQ(run.out, c.out);
        // A usage fault is followed by the usage text, which is cut off here. Without that text
        // find gives npos, and substr then keeps the whole output.
        EXPECT_EQ(run.err.substr(0, run.err.find("usage: ")), c.err);
    }
}

// α and β lie outside the ANSI code page of Western Windows; é lies inside it, but a narrow
// call there reads its two UTF-8 bytes as two other characters.
TEST_F(CliTest, FilesAndFoldersWithNonAsciiNames) {
    // The paths are kept as UTF-8 strings, as the command line takes them, and go through
    // PathFromUtf8 where std::filesystem needs a path.
    const std::string folder = dir / "sortie_é";
    std::filesystem::create_directory(PathFromUtf8(folder));
    const std::string cafe = File("café.smf", {{"A", 3, 1, 1}});
    const std::string greek = File("αβ.smf", {{"B", 3, 1, 1}});
    const std::string lines = dir / "αβ lines.smf";
    test::WriteBytes(lines, "a\nb\n");

    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"info", cafe}, "version: 4\nparts: 1\nvertices: 3\nfaces: 1\nframes: 1\nanimated: no\n"},
        {{"format", greek, "--out-dir", folder}, "Saved as : Newαβ.smf !\n"},
        {{"merge", cafe, greek, "--base", "fusionné", "--out-dir", folder},
         "File Saved as : fusionné.SMF !\n"},
        {{"fix", lines}, "File Saved\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exit, 0) << c.args[0] << ": " << run.err;
        EXPECT_EQ(run.out, c.out) << c.args[0];
    }

    EXPECT_EQ(test::FilesIn(PathFromUtf8(folder)), (std::vector<std::string>{"Newαβ.smf", "fusionné.SMF"}));
    // Reading the copy back shows that the file under the non-ASCII name holds a whole model, not
    // merely that the name exists.
    const ReadResult copy = ReadModelFile(folder + "/Newαβ.smf");
    ASSERT_TRUE(copy.ok()) << copy.fault;
    EXPECT_EQ(copy.model.parts.at(0).name, "B");
    EXPECT_EQ(test::ReadBytes(lines), "a\r\nb\r\n");
    // In byte order the Greek names follow the Latin ones, and "αβ lines.smf" precedes "αβ.smf"
    // because a space sorts before a dot.
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"café.smf", "sortie_é", "αβ lines.smf", "αβ.smf"}));
}

TEST_F(CliTest, UsageFaultsExitWithTwo) {
    // Three frames and two parts give the ranges 1 to 3 and 1 to 2 in the messages below, so those
    // two faults depend on the model and still count as usage faults.
    const std::string anim = File("walk.smf", {{"Body", 2, 3, 1}, {"Arm", 2, 3, 1}});
    const std::string single = File("single.smf", {{"Body", 2, 1, 1}});
    // In -qx the q is known, so the fault names -x alone. --version asks for the program's own
    // version and stands alone; with other words beside it, the fault points to --smf-version.
    const struct {
        std::vector<std::string> args;
        std::string firstLine;
    } cases[] = {
        {{}, "quorvel-cli: no command given"},
        {{"paint", anim}, "quorvel-cli: unknown command paint"},
        {{"info"}, "quorvel-cli: info takes one FILE or more"},
        {{"fix"}, "quorvel-cli: fix takes one FILE or more"},
        {{"rip", anim, single, "--all"}, "quorvel-cli: rip takes one FILE"},
        {{"info", anim, "--wat"}, "quorvel-cli: unknown option --wat"},
        {{"info", anim, "-x"}, "quorvel-cli: unknown option -x"},
        {{"info", anim, "-qx"}, "quorvel-cli: unknown option -x"},
        {{"rip", anim, "--all=yes"}, "quorvel-cli: --all takes no value"},
        {{"format", anim, "-s"}, "quorvel-cli: -s needs a value"},
        {{"format", anim, "--smf-version", "5"}, "quorvel-cli: --smf-version must be 2, 3, 4 or 4a"},
        {{"format", anim, "--version", "4a"},
         "quorvel-cli: --version takes nothing else; the output SMF version is --smf-version (-s)"},
        {{"-V", "info", anim},
         "quorvel-cli: --version takes nothing else; the output SMF version is --smf-version (-s)"},
        {{"format", anim, "-q", "--verbose"}, "quorvel-cli: --quiet and --verbose exclude each other"},
        {{"info", anim, "-n"}, "quorvel-cli: --no-clobber does not apply to info"},
        {{"fix", anim, "--no-clobber"}, "quorvel-cli: --no-clobber does not apply to fix"},
        {{"fix", anim, "-s", "4"}, "quorvel-cli: --smf-version does not apply to fix"},
        {{"format", anim, "--face-type", "odd"}, "quorvel-cli: --face-type must be normalized or unchanged"},
        {{"rip", anim}, "quorvel-cli: rip needs either --frame N or --all"},
        {{"rip", anim, "--frame", "0"}, "quorvel-cli: --frame must be a number from 1 to 3"},
        {{"rip", anim, "--frame", "4"}, "quorvel-cli: --frame must be a number from 1 to 3"},
        {{"strip", anim, "--part", "3"}, "quorvel-cli: --part must be a number from 1 to 2"},
        {{"strip", anim, "--all", "--names", "odd"}, "quorvel-cli: --names must be part or base, with --all"},
        {{"info", anim, "--base", "x"}, "quorvel-cli: --base does not apply to info"},
        {{"animate"}, "quorvel-cli: animate takes one FILE or more"},
        {{"format", anim, "--out-dir"}, "quorvel-cli: --out-dir needs a value"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exit, 2) << c.firstLine;
        // The first line of the fault is compared exactly; the usage text that follows need only
        // be present.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine);
        EXPECT_NE(run.err.find("usage: quorvel-cli"), std::string::npos);
    }
}

TEST_F(CliTest, HelpInEveryForm) {
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.exit, 0);
    // Each command must appear indented by two spaces and followed by a space, so a mention inside
    // another word does not count.
    for (const char* command : {"info", "format", "rip", "strip", "animate", "merge", "fix"})
        EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    // Help wins over everything else in the line: rip does not miss its --frame or --all, x.smf
    // need not exist, and the q in -qh does not silence the text.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"-h"}, {"help"}, {"format", "-h"}, {"rip", "x.smf", "--help"}, {"-qh"}}) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.exit, 0) << args.front();
        EXPECT_EQ(run.out, help.out) << args.front();
        EXPECT_EQ(run.err, "");
    }
}

} // namespace
} // namespace quorvel
