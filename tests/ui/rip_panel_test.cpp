// The Ani-rip panel: frame list, options, proposed names and saves.
#include "model/read_file.h"
#include "tests/ui/ui_fixture.h"

namespace quorvel::test {
namespace {

// Drives the panel that writes single frames of an animated model to files of their own. The
// constructor switches the window to mode 1, so each test starts on this panel; it then writes a
// model into the test's folder, opens it, chooses frames by pick, typed text or option, and saves.
// The results are read from three places: the widgets, the messages that gather until TakeMessages
// empties them, and the files written. In the test models the first vertex of frame n has x = n,
// so a saved file tells which frame it came from.
class RipPanelTest : public WindowTest {
protected:
    RipPanelTest() { Trigger(QStringLiteral("menuMode_1")); }

    void Open(const std::string& path) { OpenIn(QStringLiteral("cmdRip_0"), path); }
    void Save() { Click(QStringLiteral("cmdRip_1")); }
    QComboBox* Frames() const { return Combo(QStringLiteral("ComboRip")); }
    QRadioButton* Selected() const { return Option(QStringLiteral("optRip_0")); }
    QRadioButton* All() const { return Option(QStringLiteral("optRip_1")); }
    QString BaseName() const { return Text(QStringLiteral("txtRip"))->text(); }
    QString Title() const { return Label(QStringLiteral("lblFilerip"))->text(); }
    Message Done(const std::string& text) const { return Message{text, "Done", MessageIcon::Information}; }
    Message Refused(const std::string& text) const {
        return Message{text, "File Not Saved", MessageIcon::Exclamation};
    }
    // Looks only at names that begin with "Frame": rfind from position 0 can match nowhere else.
    // The opened walk.smf is left out, so an empty result means that a refused save wrote no frame
    // file.
    std::vector<std::string> FramesWritten() const {
        std::vector<std::string> written;
        for (const std::string& name : dir.Files())
            if (name.rfind("Frame", 0) == 0)
                written.push_back(name);
        return written;
    }
};

TEST_F(RipPanelTest, PickingAFrameProposesItsNameAndSavesThatFrame) {
    Open(Model("walk.smf", {{"Body", 3, 12, 1}, {"Arm", 3, 12, 1}}));
    // Picks count from 0, the frames' names from 1: entry 2 is frame 3, proposed as Frame3.smf.
    Pick(QStringLiteral("ComboRip"), 2);
    EXPECT_TRUE(Selected()->isEnabled());
    EXPECT_TRUE(Selected()->isChecked());
    EXPECT_FALSE(All()->isChecked());
    EXPECT_EQ(BaseName(), QStringLiteral("Frame3.smf"));

    Save();
    EXPECT_EQ(TakeMessages(), Messages({Done("File Saved as : Frame3.smf !")}));
    const ReadResult rip = ReadModelFile(dir / "Frame3.smf");
    ASSERT_TRUE(rip.ok()) << rip.fault;
    // Both parts must be there, each cut down from 12 frames to the picked one.
    ASSERT_EQ(rip.model.parts.size(), 2U);
    for (const SmfPart& part : rip.model.parts) {
        EXPECT_EQ(part.frameCount, 1);
        ASSERT_EQ(part.frames.size(), 1U);
        EXPECT_EQ(part.frames[0].vertices[0].x, 3.0F) << "frame 3's vertices";
    }
    EXPECT_EQ(BaseName(), QStringLiteral("Frame3.smf")) << "Save changes nothing";
}

TEST_F(RipPanelTest, TheKeyboardPicksFramesToo) {
    Open(Model("walk.smf", {{"Body", 3, 12, 1}}));
    Frames()->setFocus();
    // The keys go to the line edit, which takes the typing in an editable combo box. With nothing
    // picked yet the first Down lands on entry 0, so the names run Frame1, Frame2.
    QTest::keyClick(Frames()->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(BaseName(), QStringLiteral("Frame1.smf"));
    QTest::keyClick(Frames()->lineEdit(), Qt::Key_Down);
    EXPECT_EQ(BaseName(), QStringLiteral("Frame2.smf"));
    EXPECT_TRUE(Selected()->isChecked());
}

TEST_F(RipPanelTest, AllFramesWritesNumberedFiles) {
    Open(Model("walk.smf", {{"Body", 3, 12, 1}}));
    // A frame is picked first so that the other option has something to undo: the list's text,
    // "Selected Frame" and the proposed Frame5.smf all have to give way.
    Pick(QStringLiteral("ComboRip"), 4);
    Click(QStringLiteral("optRip_1"));
    EXPECT_EQ(Frames()->currentText(), QStringLiteral("Total Frames : 12"));
    EXPECT_FALSE(Selected()->isEnabled() || Selected()->isChecked());
    EXPECT_TRUE(All()->isChecked());
    EXPECT_EQ(BaseName(), QStringLiteral("NewFile"));

    Save();
    EXPECT_EQ(TakeMessages(), Messages({Done("Last File Saved : NewFile12.smf !")}));
    for (int i = 1; i <= 12; ++i) {
        // Numbers below 10 get a leading zero: frame 9 is in NewFile09.smf, frame 10 in
        // NewFile10.smf. Each file is checked for its own frame's x, which would catch numbers
        // shifted by one.
        const std::string name = (i < 10 ? "NewFile0" : "NewFile") + std::to_string(i) + ".smf";
        const ReadResult rip = ReadModelFile(dir / name);
        ASSERT_TRUE(rip.ok()) << name << ": " << rip.fault;
        EXPECT_EQ(rip.model.parts[0].frames[0].vertices[0].x, static_cast<float>(i)) << name;
    }
}

TEST_F(RipPanelTest, ASecondSaveWritesTheNamesTheFirstLeft) {
    Open(Model("walk.smf", {{"Body", 3, 4, 1, "skin.bmp"}, {"Arm", 3, 4, 1, "arm.tif"}}));
    Pick(QStringLiteral("ComboRip"), 0);
    // V4a turns skin.bmp into SKIN.TIF but leaves arm.tif in its small letters, as it has the
    // wanted ending already.
    window->State().gVersion = OutputVersion::V4a;
    // Both saves write Frame1.smf; with the question on, the second would stop to ask.
    window->State().askBeforeReplacing = false;
    Save();
    const std::string first = ReadBytes(dir / "Frame1.smf");
    EXPECT_NE(first.find(",SKIN.TIF\r\n"), std::string::npos);
    EXPECT_NE(first.find(",arm.tif\r\n"), std::string::npos);
    // V4 leaves a .bmp name as it is (StripPanelTest shows it with wood.bmp), so SKIN.RAW shows
    // that the second save started from the SKIN.TIF which the first one left in the open model.
    window->State().gVersion = OutputVersion::V4;
    Save();
    const std::string second = ReadBytes(dir / "Frame1.smf");
    EXPECT_NE(second.find(",SKIN.RAW\r\n"), std::string::npos);
    EXPECT_NE(second.find(",ARM.RAW\r\n"), std::string::npos);
    EXPECT_EQ(TakeMessages(),
              Messages({Done("File Saved as : Frame1.smf !"), Done("File Saved as : Frame1.smf !")}));
    EXPECT_TRUE(prompter.asked.empty()) << "with the Preferences' question turned off";
}

TEST_F(RipPanelTest, SaveRefusesWithoutBaseNameOrChoice) {
    Open(Model("walk.smf", {{"Body", 3, 4, 1}}));
    // No frame is picked and no option chosen yet, which is told apart from a missing name.
    Save();
    Click(QStringLiteral("optRip_1"));
    Type(QStringLiteral("txtRip"), QString());
    Save();
    // An ending with only a * before it counts as no name.
    Type(QStringLiteral("txtRip"), QStringLiteral("*.SMF"));
    Save();
    EXPECT_EQ(TakeMessages(),
              (Messages({Refused("Nothing to Extract"), Refused("No Base Name"), Refused("No Base Name")})));
    // The ending is dropped whatever its case and the space goes too; with 4 frames the last
    // number is 04, hence MyFrame04.smf.
    Type(QStringLiteral("txtRip"), QStringLiteral("My Frame.SMF"));
    Save();
    EXPECT_EQ(TakeMessages(), Messages({Done("Last File Saved : MyFrame04.smf !")}));
}

// Typed over the list after frame 2 was picked: a frame the model has is picked as a click
// would pick it; a number past its frames is told as such; other text picks nothing.
TEST_F(RipPanelTest, TypedTextPicksTheFrameItNames) {
    // Each row holds the text typed, then the base name, option state, message and file it must
    // lead to; a null file means none. Frame2.smf in the refused rows is the name left by the
    // pick, since their text names no frame.
    const struct {
        const char* typed;
        const char* baseName;
        bool selected;
        Message said;
        const char* written;
    } cases[] = {
        {"4", "Frame4.smf", true, Done("File Saved as : Frame4.smf !"), "Frame4.smf"},
        {" 04", "Frame4.smf", true, Done("File Saved as : Frame4.smf !"), "Frame4.smf"},
        {"9", "Frame2.smf", true, Refused("Frame 9: the model has 4 frames"), nullptr},
        {"0", "Frame2.smf", true, Refused("Frame 0: the model has 4 frames"), nullptr},
        {"x", "Frame2.smf", true, Refused("Nothing to Extract"), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Open(Model("walk.smf", {{"Body", 3, 4, 1}}));
        Pick(QStringLiteral("ComboRip"), 1);
        QLineEdit* edit = Frames()->lineEdit();
        // The pick left its text in the box; selected whole, it is replaced by the first key
        // instead of being added to.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(Frames()->count(), 4) << "typing adds no entry";
        EXPECT_EQ(BaseName(), QString::fromLatin1(c.baseName));
        EXPECT_EQ(Selected()->isChecked(), c.selected);
        // The save goes by the typed text, not by the name on show: after 9 the box still proposes
        // Frame2.smf, yet frame 2 is not written.
        Save();
        EXPECT_EQ(TakeMessages(), Messages({c.said}));
        EXPECT_EQ(FramesWritten(), c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{});
        // Two rows write Frame4.smf. Left in place, it would make the second one ask about
        // replacing it and would show up in the refused rows after it. The loop runs over a copy
        // of the names, so removing files does not disturb it.
        for (const std::string& name : FramesWritten())
            std::filesystem::remove(dir / name);
    }
}

// Typed before any pick: the number alone chooses "Selected Frame".
TEST_F(RipPanelTest, ANumberTypedPastTheFramesIsToldOnSave) {
    Open(Model("walk.smf", {{"Body", 3, 12, 1}}));
    QLineEdit* edit = Frames()->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("99"));
    EXPECT_TRUE(Selected()->isEnabled() && Selected()->isChecked());
    EXPECT_EQ(BaseName(), QStringLiteral("Frame9.smf")) << "followed the 9 while it named a frame";
    // Frame9.smf is still proposed, but the list's box says 99 and the save follows that: frame 9
    // is not written in its place.
    Save();
    EXPECT_EQ(TakeMessages(), Messages({Refused("Frame 99: the model has 12 frames")}));
    EXPECT_EQ(FramesWritten(), std::vector<std::string>{});
}

TEST_F(RipPanelTest, OpeningAnotherFileResetsThePanelFirst) {
    Open(Model("walk.smf", {{"Body", 3, 4, 1}}));
    // Opening and picking have changed the list, the options and the base name, so closing has
    // each of them to put back.
    Pick(QStringLiteral("ComboRip"), 1);
    Trigger(QStringLiteral("menuClose"));
    EXPECT_EQ(Frames()->currentText(), QStringLiteral("Frame List"));
    EXPECT_EQ(Frames()->count(), 0);
    EXPECT_FALSE(Selected()->isEnabled() || Selected()->isChecked());
    EXPECT_FALSE(All()->isEnabled() || All()->isChecked());
    EXPECT_EQ(BaseName(), QStringLiteral("NewFile"));
    // With no model open the save gives the same answer as with no frame chosen.
    Save();
    EXPECT_EQ(TakeMessages(), Messages({Refused("Nothing to Extract")}));

    Open(Model("run.smf", {{"Body", 3, 6, 1}}));
    // Six and not ten: the four entries of walk.smf are gone.
    EXPECT_EQ(Frames()->count(), 6);
    EXPECT_EQ(Title(), QStringLiteral("run.smf"));
}

} // namespace
} // namespace quorvel::test
