// The Format panel: open, statistics, Save and its naming, read faults, drops.
#include "model/read_file.h"
#include "platform/qt_twips.h"
#include "tests/ui/ui_fixture.h"

namespace quorvel::test {
namespace {

// Drives the Format panel by its buttons, by dropped files and by the window's OpenFile, then
// checks the seven statistics labels, the messages and the files on disk. Stats() gathers the
// labels into one vector, so a test can compare the whole panel at once, or before and after a
// step that must change nothing. Saved copies are looked for beside the model under a name
// starting with "New", and several are read back. TakeMessages() empties the list it returns, so
// each check sees only what came since the last one.
class FormatPanelTest : public WindowTest {
protected:
    std::vector<std::string> Stats() const {
        std::vector<std::string> values;
        // The order is file name, version, parts, vertices, faces, frames and animated, the same
        // as the captions of lblFormat_0 to lblFormat_6.
        for (int k = 0; k <= 6; ++k)
            values.push_back(Label(QStringLiteral("lblStats_%1").arg(k))->text().toStdString());
        return values;
    }
    void Save() { Click(QStringLiteral("cmdFormat_1")); }
};

using Texts = std::vector<std::string>;

TEST_F(FormatPanelTest, StartsWithNoFile) {
    EXPECT_EQ(Stats(), (Texts{"*.SMF", "0", "0", "0", "0", "0", "- -"}));
    const Texts captions{"File Name", "SMF Version", "Part Count", "Verticies",
                         "Faces",     "Frame Count", "Animated"};
    for (int k = 0; k <= 6; ++k)
        EXPECT_EQ(Label(QStringLiteral("lblFormat_%1").arg(k))->text().toStdString(),
                  captions[static_cast<std::size_t>(k)]);
    EXPECT_EQ(Find<QAbstractButton>(QStringLiteral("cmdFormat_0"))->text(), QStringLiteral("..."));
    EXPECT_EQ(Find<QAbstractButton>(QStringLiteral("cmdFormat_1"))->text(), QStringLiteral("&Save"));
    // "MS Sans Serif" at 9.75 points in a window of 8.25: larger than the system font by as much.
    EXPECT_DOUBLE_EQ(Label(QStringLiteral("lblStats_1"))->font().pointSizeF(),
                     QApplication::font().pointSizeF() * 9.75 / 8.25);
}

// The six expected texts leave out the file name, which the test puts in front.
struct StatsCase {
    const char* what;
    std::vector<PartShape> parts;
    Texts stats; // lblStats(1) to lblStats(6)
};

TEST_F(FormatPanelTest, OpenShowsTheStatistics) {
    // Vertices are summed over the parts as vertices times frames: 100 * 24 + 5 * 1 gives 2405.
    // Faces are a plain sum, 2 + 1 = 3. Frame count and "Animated" follow the first part alone, so
    // the last case has 3 + 30 = 33 vertices and still shows 1 frame and "No".
    const std::vector<StatsCase> cases{
        {"three parts",
         {{"a", 10, 1, 5}, {"b", 20, 1, 6}, {"c", 30, 1, 7}},
         {"4", "3", "60", "18", "1", "No"}},
        {"animated part 1", {{"a", 100, 24, 2}, {"b", 5, 1, 1}}, {"4", "2", "2405", "3", "24", "Yes"}},
        {"a large product", {{"a", 400, 200, 1}}, {"4", "1", "80000", "1", "200", "Yes"}},
        {"only part 2 animated", {{"a", 3, 1, 1}, {"b", 3, 10, 1}}, {"4", "2", "33", "2", "1", "No"}},
    };
    for (const StatsCase& c : cases) {
        // The cases are opened one after another in the same window, so each open must replace the
        // numbers of the one before and not add to them.
        OpenIn(QStringLiteral("cmdFormat_0"), Model("model.smf", c.parts));
        Texts expected{"model.smf"};
        expected.insert(expected.end(), c.stats.begin(), c.stats.end());
        EXPECT_EQ(Stats(), expected) << c.what;
    }
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(FormatPanelTest, SaveNamesTheCopyAfterTheTitleBesideTheModel) {
    // Spaces are dropped and "New" goes in front. An ending of .smf in either case is kept as
    // typed; another ending stays and gets .smf after it.
    const std::vector<std::pair<std::string, std::string>> cases{{"My Barrel.smf", "NewMyBarrel.smf"},
                                                                 {"barrel.SMF", "Newbarrel.SMF"},
                                                                 {"barrel.txt", "Newbarrel.txt.smf"}};
    for (const auto& [title, output] : cases) {
        const std::string path = Model("in/" + title, {{"Body", 4, 1, 2}});
        // Resetting the directory makes each round start outside "in", so a copy found there is
        // due to this round's open.
        std::filesystem::current_path(dir.path()); // the dialog moves it to the model's folder
        OpenIn(QStringLiteral("cmdFormat_0"), path);
        Save();
        EXPECT_EQ(TakeMessages(),
                  Messages({Message{"Saved as : " + output + " !", "Done", MessageIcon::Information}}))
            << title;
        // Reading the copy back shows that it is a whole model and not merely a file of the right
        // name.
        const ReadResult copy = ReadModelFile((dir.path() / "in" / output).string());
        EXPECT_TRUE(copy.ok()) << output << ": " << copy.fault;
        EXPECT_EQ(copy.model.parts.size(), 1U) << output;
        EXPECT_EQ(Label(QStringLiteral("lblStats_0"))->text().toStdString(), title) << "Save changes nothing";
    }
}

TEST_F(FormatPanelTest, ALongFileNameIsShortenedInTheMiddleAndSavedWhole) {
    const std::string name = "a model whose name is far too long for the label.smf";
    const std::string path = Model(name, {{"Body"}});
    OpenIn(QStringLiteral("cmdFormat_0"), path);
    const QLabel* title = Label(QStringLiteral("lblStats_0"));
    const QString shown = title->text();
    // Character 0x2026 is the ellipsis. It has to stand between the start and the end of the name,
    // so that the ending stays readable.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a model")) && shown.endsWith(QStringLiteral("label.smf")) &&
                shown.contains(QChar(0x2026)))
        << shown.toStdString();
    // The shortened text is measured in the label's own font and must fit the room the label has
    // for text.
    EXPECT_LE(title->fontMetrics().horizontalAdvance(shown), TextRect(title).width());
    // What the label cuts off stays available: the tool tip has the full path, the accessible name
    // the whole file name.
    EXPECT_EQ(title->toolTip().toStdString(), path);
    EXPECT_EQ(title->accessibleName().toStdString(), name);

    Save();
    EXPECT_EQ(TakeMessages(), Messages({Message{"Saved as : Newamodelwhosenameisfartoolongforthelabel.smf !",
                                                "Done", MessageIcon::Information}}));
}

TEST_F(FormatPanelTest, AFileNamedOnTheCommandLineOpensOnTheFormatPanel) {
    // Starting in mode 3 makes the check for mode 0 below mean something: OpenFile itself has to
    // switch the panel.
    Trigger(QStringLiteral("menuMode_3"));
    const std::string path = Model("models/barrel.smf", {{"a", 10, 1, 5}, {"b", 20, 1, 6}});
    window->OpenFile(path);
    EXPECT_EQ(window->State().gMode, 0);
    EXPECT_TRUE(Panel(0)->isVisible());
    // The sums run over both parts: 10 + 20 = 30 vertices and 5 + 6 = 11 faces.
    EXPECT_EQ(Stats(), (Texts{"barrel.smf", "4", "2", "30", "11", "1", "No"}));
    EXPECT_EQ(std::filesystem::current_path(), dir.path() / "models") << "the outputs go beside the file";

    // A second open that fails must report the reason and the path, and leave the first model on
    // show.
    window->OpenFile(dir / "none.smf");
    EXPECT_EQ(TakeMessages(), Messages({Message{"File cannot be opened\r\nNo such file or directory\r\n" + (dir / "none.smf"),
                                                "Source read error", MessageIcon::Information}}));
    EXPECT_EQ(Label(QStringLiteral("lblStats_0"))->text(), QStringLiteral("barrel.smf"));
}

TEST_F(FormatPanelTest, SaveWithoutAFileRefuses) {
    // The first try comes before a file was ever opened, the second after menuClose; both must
    // give the same refusal, so closing has to forget the model.
    Save();
    OpenIn(QStringLiteral("cmdFormat_0"), Model("barrel.smf", {{"Body"}}));
    Trigger(QStringLiteral("menuClose"));
    Save();
    const Message refusal{"No File Selected", "note", MessageIcon::Information};
    EXPECT_EQ(TakeMessages(), (Messages({refusal, refusal})));
    // rfind with position 0 can match only at the very start, so this tests whether the name
    // begins with "New".
    for (const std::string& name : dir.Files())
        EXPECT_NE(name.rfind("New", 0), 0U) << name << " was written";
}

TEST_F(FormatPanelTest, EachSaveGoesOnFromTheNamesTheLastDoneSaveWrote) {
    OpenIn(QStringLiteral("cmdFormat_0"), Model("skin.smf", {{"Body", 3, 1, 1, "skin.bmp"}}));
    const std::string copy = dir / "Newskin.smf";
    // Sets the output version straight in the window's state, saves, and returns the bytes of the
    // copy, so each expectation below reads as one save and its result.
    const auto save = [&](OutputVersion version) {
        window->State().gVersion = version;
        Save();
        return ReadBytes(copy);
    };
    // A save that fails leaves the model's names as they were.
    std::filesystem::create_directory(copy);
    // A directory now stands under the copy's name, so this save cannot write its file.
    Save();
    std::filesystem::remove(copy);
    // Three saves follow but only two ask: the directory was removed, so the first of them finds
    // nothing in its way.
    prompter.answers = {0, 0}; // Replace, when the next two saves ask
    EXPECT_NE(save(OutputVersion::V4).find(",skin.bmp\r\n"), std::string::npos);
    // The v4a save changes the name from skin.bmp to SKIN.TIF. The v4 save after it starts from
    // that and gives SKIN.RAW, where starting from the opened file would give skin.bmp again.
    EXPECT_NE(save(OutputVersion::V4a).find(",SKIN.TIF\r\n"), std::string::npos);
    EXPECT_NE(save(OutputVersion::V4).find(",SKIN.RAW\r\n"), std::string::npos)
        << "as the v4a save left the name";
    const std::vector<Message> shown = TakeMessages();
    // One message for the failed save and one for each of the three that followed.
    ASSERT_EQ(shown.size(), 4U);
    EXPECT_EQ(shown[0].title, "File Not Saved");
    EXPECT_EQ(shown[3], (Message{"Saved as : Newskin.smf !", "Done", MessageIcon::Information}));
    EXPECT_EQ(prompter.asked.size(), 2U) << "the folder in the way was not asked about";
}

TEST_F(FormatPanelTest, AFaultyFileLeavesPanelAndModelAsTheyWere) {
    const std::string good = Model("good.smf", {{"a", 10, 1, 5}, {"b", 20, 1, 6}});
    OpenIn(QStringLiteral("cmdFormat_0"), good);
    const Texts before = Stats();

    const std::string bad = dir / "bad.smf";
    WriteBytes(bad, CrLf({"C3DMODEL", "4", "2", "0,50.000000", "a", "0", "0", "10,1,5,0"}));
    OpenIn(QStringLiteral("cmdFormat_0"), bad);
    // The reader's text, what it found, then where it stopped, as the command line tells it.
    EXPECT_EQ(TakeMessages(), Messages({Message{"Unexpected end of file\r\nthe file ends before the "
                                                "material of part 1 'a'\r\n" +
                                                    bad + ", line 8",
                                                "Source read error", MessageIcon::Information}}));
    EXPECT_EQ(Stats(), before);

    // The panel's labels alone would not show which model is held, so a save is made and its two
    // parts are counted.
    Save();
    TakeMessages();
    const ReadResult copy = ReadModelFile(dir / "Newgood.smf");
    ASSERT_TRUE(copy.ok()) << copy.fault;
    EXPECT_EQ(copy.model.partCount, 2) << "the copy is of the model read before";
}

TEST_F(FormatPanelTest, ACancelledDialogChangesNothing) {
    OpenIn(QStringLiteral("cmdFormat_0"), Model("barrel.smf", {{"Body"}}));
    const Texts before = Stats();
    // An empty answer stands for a dialog that was cancelled.
    chooser.answers.push_back({});
    Click(QStringLiteral("cmdFormat_0"));
    EXPECT_EQ(Stats(), before);
    EXPECT_TRUE(TakeMessages().empty());
    // One request comes from OpenIn and one from the bare click, so the cancelled dialog really
    // was shown.
    ASSERT_EQ(chooser.asked.size(), 2U);
    EXPECT_EQ(chooser.asked.back().title, "Open SMF File");
    EXPECT_EQ(chooser.asked.back().filter, "SMF Files (*.smf)");
}

TEST_F(FormatPanelTest, ADroppedFileOpensAsTheDialogWouldOpenIt) {
    const std::string path = Model("drop/barrel.smf", {{"a", 10, 1, 5}});
    EXPECT_FALSE(TakesDrag(Label(QStringLiteral("lblStats_3")), {dir / "settings.ini"}));
    // Two files at once are refused, even though the same file is accepted alone just below.
    EXPECT_FALSE(TakesDrag(Label(QStringLiteral("lblStats_3")), {path, path}));
    // The drop lands on a label inside the panel, so the whole surface has to accept it and not
    // just the bare background.
    Drop(Label(QStringLiteral("lblStats_3")), {path});
    EXPECT_EQ(Stats(), (Texts{"barrel.smf", "4", "1", "10", "5", "1", "No"}));
    // The current directory moves to the dropped file's folder, as it does after the dialog, and
    // the copy saved below must land there.
    EXPECT_EQ(std::filesystem::current_path(), dir.path() / "drop");
    Save();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "drop" / "Newbarrel.smf"));
}

} // namespace
} // namespace quorvel::test
