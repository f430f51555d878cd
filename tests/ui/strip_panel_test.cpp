// The Part-strip panel: part list, options, the naming choice and saves.
#include <QFrame>

#include "model/read_file.h"
#include "tests/ui/ui_fixture.h"

namespace quorvel::test {
namespace {

// Drives the panel that takes parts out of a model into files of their own, one picked part or all
// of them. The constructor switches the window to mode 3; a test then opens a model, chooses,
// saves, and compares messages, widgets and the files written. A picked part is saved under the
// name in the text box, all parts under a number joined to either the part's name or the base
// name. The window keeps the opened model between saves, and a save can change the names inside
// it.
class StripPanelTest : public WindowTest {
protected:
    StripPanelTest() { Trigger(QStringLiteral("menuMode_3")); }

    void Open(const std::string& path) { OpenIn(QStringLiteral("cmdStrip_0"), path); }
    void Save() { Click(QStringLiteral("cmdStrip_1")); }
    QComboBox* Parts() const { return Combo(QStringLiteral("ComboStrip")); }
    QRadioButton* Selected() const { return Option(QStringLiteral("optStrip_0")); }
    QRadioButton* All() const { return Option(QStringLiteral("optStrip_1")); }
    QWidget* Naming() const { return Find<QFrame>(QStringLiteral("FrameStrip")); }
    QString BaseName() const { return Text(QStringLiteral("txtStrip"))->text(); }
    QString Title() const { return Label(QStringLiteral("lblFilestrip"))->text(); }
    Message Done(const std::string& text) const { return Message{text, "Done", MessageIcon::Information}; }

    // The parts differ in frame count, 1 and 10, so a file holding the wrong part's frames is
    // noticed. The space in "Arm L" shows which file names keep it.
    std::string Crate() { return Model("crate.smf", {{"Body", 4, 1, 2}, {"Arm L", 3, 10, 1}}); }
    // The parts a written file holds: name and frame count of each.
    std::vector<std::pair<std::string, int>> PartsIn(const std::string& name) const {
        const ReadResult read = ReadModelFile(dir / name);
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile
        // in a function that returns one.
        EXPECT_TRUE(read.ok()) << name << ": " << read.fault;
        std::vector<std::pair<std::string, int>> parts;
        for (const SmfPart& part : read.model.parts)
            parts.emplace_back(part.name, part.frameCount);
        return parts;
    }
};

using Written = std::vector<std::pair<std::string, int>>;

// The naming choice shows with "All Parts" only (what the two panels share is in
// extract_panel_test.cpp).
TEST_F(StripPanelTest, TheNamingChoiceWaitsHiddenOnPartNames) {
    EXPECT_FALSE(Naming()->isVisible());
    EXPECT_TRUE(Option(QStringLiteral("optPartName_0"))->isChecked());
    Open(Crate());
    // Opening a model alone does not bring the choice out.
    EXPECT_FALSE(Naming()->isVisible());
}

TEST_F(StripPanelTest, AllPartsNamedAfterTheParts) {
    Open(Crate());
    Click(QStringLiteral("optStrip_1"));
    EXPECT_TRUE(Naming()->isVisible());
    EXPECT_EQ(BaseName(), QStringLiteral("NewFile"));
    Save();
    // The number has two digits and stands before the part's name, whose space stays. The base
    // name NewFile does not appear in these files' names.
    EXPECT_EQ(TakeMessages(), Messages({Done("Last File Saved : 02Arm L.smf !")}));
    EXPECT_EQ(PartsIn("01Body.smf"), (Written{{"Body", 1}}));
    EXPECT_EQ(PartsIn("02Arm L.smf"), (Written{{"Arm L", 10}}));
}

TEST_F(StripPanelTest, AllPartsNamedAfterTheBaseName) {
    Open(Crate());
    Click(QStringLiteral("optStrip_1"));
    Click(QStringLiteral("optPartName_1"));
    // Now the base name leads and the number follows: part 2 goes to Crate02.smf.
    Type(QStringLiteral("txtStrip"), QStringLiteral("Crate"));
    Save();
    EXPECT_EQ(TakeMessages(), Messages({Done("Last File Saved : Crate02.smf !")}));
    EXPECT_EQ(PartsIn("Crate01.smf"), (Written{{"Body", 1}}));
    EXPECT_EQ(PartsIn("Crate02.smf"), (Written{{"Arm L", 10}}));

    // The base name must pass its check whatever the naming.
    Click(QStringLiteral("optPartName_0"));
    Type(QStringLiteral("txtStrip"), QString());
    Save();
    EXPECT_EQ(TakeMessages(),
              Messages({Message{"No Base Name", "File Not Saved", MessageIcon::Exclamation}}));
}

TEST_F(StripPanelTest, PickingAPartProposesItsName) {
    Open(Crate());
    Click(QStringLiteral("optStrip_1"));
    // All parts were chosen first, so the pick has to take that back, hide the naming choice and
    // replace NewFile.
    Pick(QStringLiteral("ComboStrip"), 1);
    EXPECT_TRUE(Selected()->isEnabled() && Selected()->isChecked());
    EXPECT_FALSE(All()->isChecked());
    EXPECT_FALSE(Naming()->isVisible());
    EXPECT_EQ(BaseName(), QStringLiteral("Arm L.smf"));
    Save();
    // The box shows Arm L.smf but the file is ArmL.smf: a name taken from the box loses its space
    // on saving, unlike the part's name in 02Arm L.smf.
    EXPECT_EQ(TakeMessages(), Messages({Done("File Saved as : ArmL.smf !")}));
    EXPECT_EQ(PartsIn("ArmL.smf"), (Written{{"Arm L", 10}}));
}

TEST_F(StripPanelTest, TypedTextPicksThePartItNamesOrTellsWhatTheModelHas) {
    // A part is found by its name or by its number counted from 1, so 2 is Arm L. 7 names none:
    // the base name stays at NewFile and the save is refused, though the option for a selected
    // part is checked.
    const struct {
        const char* typed;
        const char* baseName;
        Message said;
    } cases[] = {
        {"Arm L", "Arm L.smf", Done("File Saved as : ArmL.smf !")},
        {"2", "Arm L.smf", Done("File Saved as : ArmL.smf !")},
        {"7", "NewFile", Message{"Part 7: the model has 2 parts", "File Not Saved", MessageIcon::Exclamation}},
    };
    prompter.answers = {0}; // Replace, when the second save finds the first one's file
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Opening again and choosing all parts bring the base name back to NewFile, which the last
        // row relies on.
        Open(Crate());
        Click(QStringLiteral("optStrip_1"));
        QLineEdit* edit = Parts()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_TRUE(Selected()->isChecked());
        EXPECT_FALSE(Naming()->isVisible());
        EXPECT_EQ(BaseName(), QString::fromLatin1(c.baseName));
        Save();
        EXPECT_EQ(TakeMessages(), Messages({c.said}));
    }
    // Three saves, one question: the first finds no ArmL.smf, the second does, and the third is
    // refused without one.
    EXPECT_EQ(prompter.asked.size(), 1U);
}

TEST_F(StripPanelTest, ASavedPartKeepsTheNamesItWasWrittenWithAndTheOthersTheirOwn) {
    Open(Model("crate.smf", {{"Body", 3, 1, 1, "wood.bmp"}, {"Lid", 3, 1, 1, "lid.bmp"}}));
    window->State().gVersion = OutputVersion::V4a;
    Pick(QStringLiteral("ComboStrip"), 1);
    Save();
    EXPECT_NE(ReadBytes(dir / "Lid.smf").find(",LID.TIF\r\n"), std::string::npos);

    // V4 makes LID.TIF into LID.RAW but leaves a .bmp name alone. Lid therefore shows the name
    // that the first save left in the open model, while Body, which was not in that save, still
    // has its own.
    window->State().gVersion = OutputVersion::V4;
    Click(QStringLiteral("optStrip_1"));
    Save();
    EXPECT_EQ(TakeMessages(),
              Messages({Done("File Saved as : Lid.smf !"), Done("Last File Saved : 02Lid.smf !")}));
    EXPECT_NE(ReadBytes(dir / "01Body.smf").find(",wood.bmp\r\n"), std::string::npos) << "not saved before";
    EXPECT_NE(ReadBytes(dir / "02Lid.smf").find(",LID.RAW\r\n"), std::string::npos)
        << "as the v4a save left it";
}

TEST_F(StripPanelTest, APickedPartsNameNeverChoosesTheFolder) {
    // Each slash becomes an underscore: ../../x gives .._.._x.smf and /abs/y gives _abs_y.smf.
    // Both files land beside the model, in models/deep, and not where the part's name points.
    Open(Model("models/deep/hostile.smf", {{"../../x"}, {"/abs/y"}}));
    for (const int part : {0, 1}) {
        Pick(QStringLiteral("ComboStrip"), part);
        Save();
    }
    EXPECT_EQ(BaseName(), QStringLiteral("_abs_y.smf"));
    EXPECT_EQ(TakeMessages(),
              Messages({Done("File Saved as : .._.._x.smf !"), Done("File Saved as : _abs_y.smf !")}));
    // The whole folder is compared, so a file with an unexpected name would show as well as a
    // missing one.
    EXPECT_EQ(FilesIn(dir.path() / "models/deep"),
              (std::vector<std::string>{".._.._x.smf", "_abs_y.smf", "hostile.smf"}));
    EXPECT_EQ(FilesIn(dir.path() / "models"), std::vector<std::string>{"deep"});
}

TEST_F(StripPanelTest, ResetKeepsTheNamingChoice) {
    Open(Crate());
    Click(QStringLiteral("optStrip_1"));
    // This is not the default choice, so keeping it can be told from going back to part names.
    Click(QStringLiteral("optPartName_1"));
    Trigger(QStringLiteral("menuClose"));
    EXPECT_EQ(Parts()->currentText(), QStringLiteral("Part List"));
    EXPECT_FALSE(Selected()->isEnabled() || Selected()->isChecked() || All()->isEnabled() ||
                 All()->isChecked());
    EXPECT_FALSE(Naming()->isVisible());
    // A hidden button still answers isChecked, so the choice can be read without bringing it out
    // again.
    EXPECT_TRUE(Option(QStringLiteral("optPartName_1"))->isChecked());
    EXPECT_EQ(BaseName(), QStringLiteral("NewFile"));
}

} // namespace
} // namespace quorvel::test
