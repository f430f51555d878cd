// Saves that ask before they replace a file: which files are asked about, in which order, and
// what each answer leaves on disk.
#include <gtest/gtest.h>

#include "operations/format.h"
#include "operations/write_rips.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

using A = ReplaceAnswer;
using Names = std::vector<std::string>;

// States takes any other content for a new file, so what a save writes must never equal this text.
constexpr const char* kOld = "old";

// Answers from a script, in order, and the questions they answered.
struct ScriptedAsker {
    // One answer per expected question; the script is not shortened as it is used.
    std::vector<ReplaceAnswer> answers;
    std::vector<ReplaceQuestion> asked;

    // The question is recorded first, so the first one makes the size 1 and takes answers[0]. A
    // question beyond the script fails the test and answers Cancel, which ends the save instead of
    // reading past the vector.
    ReplaceAnswer operator()(const ReplaceQuestion& question) {
        asked.push_back(question);
        if (asked.size() > answers.size()) {
            ADD_FAILURE() << "an unexpected question about " << question.name;
            return ReplaceAnswer::Cancel;
        }
        return answers[asked.size() - 1];
    }
};

// What the folder holds after the save: each of the three names, "old", "new" or absent.
std::vector<std::string> States(const test::TempDir& dir) {
    // The states come in the fixed order of the three names, so they compare by position with a
    // row's after list.
    std::vector<std::string> states;
    for (const char* name : {"Frame01.smf", "Frame02.smf", "Frame03.smf"}) {
        const auto path = dir.path() / name;
        if (!std::filesystem::exists(path))
            states.emplace_back("absent");
        else
            states.emplace_back(test::ReadBytes(path.string()) == kOld ? "old" : "new");
    }
    return states;
}

TEST(ReplaceQuestions, ASaveOfSeveralFilesAsksAboutEachThatExists) {
    // Questions are settled before anything is written: after Skip and then Cancel, Frame02.smf is
    // still absent although nobody was asked about it. ReplaceAll covers ordinary files only; a
    // file that the save also reads still gets its own question. Skipping all three files leaves
    // nothing to write and counts as cancelled.
    const struct {
        const char* what;
        Names existing;           // of Frame01.smf … Frame03.smf, holding "old"
        Names sources;            // of those, the files the save reads
        std::vector<A> answers;   // in the order asked
        Names asked;              // "name" or "name (source)"
        std::vector<std::string> after;
        bool cancelled;
        Names written;
    } cases[] = {
        {"replace one, skip one", {"Frame01.smf", "Frame03.smf"}, {}, {A::Replace, A::Skip},
         {"Frame01.smf", "Frame03.smf"}, {"new", "new", "old"}, false, {"Frame01.smf", "Frame02.smf"}},
        {"replace all asks once", {"Frame01.smf", "Frame03.smf"}, {}, {A::ReplaceAll},
         {"Frame01.smf"}, {"new", "new", "new"}, false, {"Frame01.smf", "Frame02.smf", "Frame03.smf"}},
        {"cancel after a skip writes nothing", {"Frame01.smf", "Frame03.smf"}, {}, {A::Skip, A::Cancel},
         {"Frame01.smf", "Frame03.smf"}, {"old", "absent", "old"}, true, {}},
        {"skip every file", {"Frame01.smf", "Frame02.smf", "Frame03.smf"}, {}, {A::Skip, A::Skip, A::Skip},
         {"Frame01.smf", "Frame02.smf", "Frame03.smf"}, {"old", "old", "old"}, true, {}},
        {"a source is asked about after replace all", {"Frame01.smf", "Frame02.smf"}, {"Frame02.smf"},
         {A::ReplaceAll, A::Replace}, {"Frame01.smf", "Frame02.smf (source)"}, {"new", "new", "new"}, false,
         {"Frame01.smf", "Frame02.smf", "Frame03.smf"}},
        {"cancel on a source", {"Frame02.smf"}, {"Frame02.smf"}, {A::Cancel}, {"Frame02.smf (source)"},
         {"absent", "old", "absent"}, true, {}},
        {"nothing there, nothing asked", {}, {}, {}, {}, {"new", "new", "new"}, false,
         {"Frame01.smf", "Frame02.smf", "Frame03.smf"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        for (const std::string& name : c.existing)
            test::WriteBytes(dir / name, kOld);
        ReplaceRules rules(ExistingFiles::Replace, {});
        // Sources are given as full paths, while the questions and the written list use bare file
        // names.
        for (const std::string& name : c.sources)
            rules.sources.push_back(dir / name);
        ScriptedAsker asker{c.answers, {}};
        // Passed by reference so that the questions land in this asker. A copy would keep them to
        // itself, and the asked list compared below would stay empty.
        rules.ask = std::ref(asker);
        // One part with one vertex, three frames and one face, so saving all frames gives the
        // three files that States looks at.
        const SmfModel model = test::FixtureModel({{"A", 1, 3, 1}});
        // With All there is no picked entry, hence -1; the 3 is the number of entries in the list.
        const ExtractRequest all{"Frame", ExtractChoice::All, -1, 3, NameChoice::PartName, ""};
        const Outcome outcome = WriteRips(all, model, WriteOptions{}, dir.path().string(), rules);

        Names asked;
        for (const ReplaceQuestion& question : asker.asked) {
            // The flag tells of the whole save, not of the files found: it is set even where only
            // one of the three exists.
            EXPECT_TRUE(question.several);
            asked.push_back(question.name + (question.source ? " (source)" : ""));
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(States(dir), c.after);
        EXPECT_EQ(outcome.cancelled, c.cancelled);
        EXPECT_EQ(outcome.written, c.written);
    }
}

// With a single file there is nothing to go on to after Skip, so the outcome is cancelled and not
// done, just as for Cancel.
TEST(ReplaceQuestions, ASaveOfOneFileEndsOnSkipAsOnCancel) {
    const struct {
        A answer;
        bool replaced;
    } cases[] = {{A::Replace, true}, {A::Skip, false}, {A::Cancel, false}};
    for (const auto& c : cases) {
        test::TempDir dir;
        test::WriteBytes(dir / "Newbarrel.smf", kOld);
        ReplaceRules rules;
        ScriptedAsker asker{{c.answer}, {}};
        rules.ask = std::ref(asker);
        const Outcome outcome = WriteFormat("barrel.smf", test::FixtureModel({{"Body"}}), WriteOptions{},
                                            dir.path().string(), rules);
        ASSERT_EQ(asker.asked.size(), 1U);
        // Neither flag is set: the save writes one file and does not read the one it would
        // replace.
        EXPECT_EQ(asker.asked[0], (ReplaceQuestion{"Newbarrel.smf", false, false}));
        EXPECT_EQ(test::ReadBytes(dir / "Newbarrel.smf") != kOld, c.replaced);
        EXPECT_EQ(outcome.done, c.replaced);
        EXPECT_EQ(outcome.cancelled, !c.replaced);
    }
}

// With Keep the existing file ends the save with a message before any question. The asker has an
// empty script, so being asked would also fail the test by itself.
TEST(ReplaceQuestions, FilesToBeKeptAreRefusedUnasked) {
    test::TempDir dir;
    test::WriteBytes(dir / "Newbarrel.smf", kOld);
    ReplaceRules rules(ExistingFiles::Keep);
    ScriptedAsker asker;
    rules.ask = std::ref(asker);
    const Outcome outcome =
        WriteFormat("barrel.smf", test::FixtureModel({{"Body"}}), WriteOptions{}, dir.path().string(), rules);
    EXPECT_EQ(outcome.message.text, "Not replacing existing file\r\nNewbarrel.smf");
    EXPECT_TRUE(asker.asked.empty());
}

} // namespace
} // namespace quorvel
