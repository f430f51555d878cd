// File > Import and File > Export, and models of other formats dropped on the Format panel. The
// Windows build has Export alone.
#include <QMenu>

#include "model/read_file.h"
#include "tests/ui/ui_fixture.h"

namespace quorvel::test {
namespace {

// Takes models of other formats in through File > Import or a drop on the Format panel, and sends
// the open model out through File > Export. A test queues the dialog's answer first and triggers
// the menu item after it, because the answer is used up during the trigger. Results are read from
// the seven statistics labels, the messages, the questions asked and the files in the test's
// folder. The import tests are built only where QUORVEL_IMPORT is set; the export and shortcut
// tests are built either way.
class ImportExportTest : public WindowTest {
protected:
    // A fixture of Blender's copied into the test's folder, so that outputs land there.
    std::string Copy(const std::string& name) {
        const std::string path = dir / name;
        // Without options copy_file throws when the target exists, so a test can copy a given name
        // only once.
        std::filesystem::copy_file(DataPath("interchange/" + name), path);
        return path;
    }
    std::vector<std::string> Stats() const {
        std::vector<std::string> values;
        for (int k = 0; k <= 6; ++k)
            values.push_back(Label(QStringLiteral("lblStats_%1").arg(k))->text().toStdString());
        return values;
    }
};

using Texts = std::vector<std::string>;

#if QUORVEL_IMPORT
TEST_F(ImportExportTest, ImportOpensTheModelOnTheFormatPanelAndSaveWritesItWithItsImages) {
    Trigger(QStringLiteral("menuMode_3")); // from another mode
    const std::string glb = Copy("two_objects.glb");
    chooser.answers = {{glb}};
    Trigger(QStringLiteral("menuImport"));
    // The size has to be asserted before the lines below index the first request.
    ASSERT_EQ(chooser.asked.size(), 1U);
    EXPECT_EQ(chooser.asked[0].title, "Import Model");
    // The filter is searched for each pattern, so its wording and order may change without
    // breaking the test.
    for (const char* pattern : {"*.glb", "*.gltf", "*.fbx", "*.obj", "*.dae", "*.stl", "*.ply"})
        EXPECT_NE(chooser.asked[0].filter.find(pattern), std::string::npos) << pattern;
    EXPECT_TRUE(Panel(0)->isVisible());
    EXPECT_EQ(Stats(), (Texts{"two_objects.glb", "4", "2", "60", "32", "1", "No"}));
    EXPECT_TRUE(TakeMessages().empty());
    // The help page "Import and export" shows this picture.
    std::filesystem::create_directories(QUORVEL_SCREENSHOT_DIR);
    EXPECT_TRUE(window->grab().save(QStringLiteral(QUORVEL_SCREENSHOT_DIR "/import_format_panel.png")));

    Click(QStringLiteral("cmdFormat_1"));
    // The title does not end in .smf, so the save keeps .glb and adds .smf after it.
    const std::string saved = dir / "Newtwo_objects.glb.smf";
    const ReadResult read = ReadModelFile(saved);
    ASSERT_TRUE(read.ok()) << read.fault;
    EXPECT_EQ(read.model.parts[0].name, "Crate");
    // Only the .glb was copied into the folder, so images found there were written by the program;
    // they must match the originals byte for byte.
    EXPECT_EQ(ReadBytes(dir / "wood.png"), ReadBytes(DataPath("interchange/wood.png")));
    EXPECT_EQ(ReadBytes(dir / "metal.png"), ReadBytes(DataPath("interchange/metal.png")));
}

// Saved again, the copy's images are files already there: the window asks before it replaces
// them, and Cancel, the default, leaves every file as it was.
TEST_F(ImportExportTest, SavingAgainAsksBeforeReplacingTheImagesBesideTheCopy) {
    chooser.answers = {{Copy("two_objects.glb")}};
    Trigger(QStringLiteral("menuImport"));
    Click(QStringLiteral("cmdFormat_1"));
    TakeMessages();
    // The first save goes into a folder without earlier outputs. A question here would mean that
    // the checks below count the wrong one.
    ASSERT_TRUE(prompter.asked.empty()) << "nothing was there to replace";
    const std::string saved = dir / "Newtwo_objects.glb.smf";
    // Marker texts replace an image and the model, so that a file left alone can be told from one
    // written again.
    WriteBytes(dir / "wood.png", "the user's own picture");
    WriteBytes(saved, "the user's own model");

    Click(QStringLiteral("cmdFormat_1"));
    // Cancel ends the whole save: one question is asked, although the second image and the model
    // are in the way too.
    ASSERT_EQ(prompter.asked.size(), 1U);
    const std::string& asked = prompter.asked[0].message.text;
    // Which image is written first is not fixed, so either name will do.
    EXPECT_TRUE(asked == "wood.png already exists. Replace it?" || asked == "metal.png already exists. Replace it?")
        << asked;
    EXPECT_EQ(prompter.asked[0].buttons, (Texts{"&Replace", "Replace &All", "&Skip", "Cancel"}));
    EXPECT_EQ(ReadBytes(dir / "wood.png"), "the user's own picture");
    EXPECT_EQ(ReadBytes(saved), "the user's own model");
    EXPECT_TRUE(TakeMessages().empty());

    // Replace All for the images; the model's own question follows, answered Replace.
    prompter.asked.clear();
    // The numbers are positions in the button list checked above: 1 is "Replace &All", 0 is
    // "&Replace".
    prompter.answers = {1, 0};
    Click(QStringLiteral("cmdFormat_1"));
    // Three files are in the way and two questions are asked: "Replace All" settles both images
    // but does not extend to the model.
    EXPECT_EQ(prompter.asked.size(), 2U);
    EXPECT_EQ(ReadBytes(dir / "wood.png"), ReadBytes(DataPath("interchange/wood.png")));
    EXPECT_EQ(ReadBytes(dir / "metal.png"), ReadBytes(DataPath("interchange/metal.png")));
    EXPECT_TRUE(ReadModelFile(saved).ok());
}

TEST_F(ImportExportTest, AFileThatCannotBeImportedIsAReadFaultAndTheModelStays) {
    const std::string smf = Model("kept.smf", {{"a", 3, 1, 1}});
    OpenIn(QStringLiteral("cmdFormat_0"), smf);
    const std::string broken = dir / "broken.fbx";
    // The length is given because the text holds a zero byte: 20 characters before it, the byte
    // itself and 18 after it make 39. Without it the string would end after the first 20.
    WriteBytes(broken, std::string("Kaydara FBX Binary  \0 but nothing after", 39));
    chooser.answers = {{broken}};
    Trigger(QStringLiteral("menuImport"));
    const std::vector<Message> shown = TakeMessages();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].title, kTitleReadError);
    // Only the end of the text is fixed, a line with the path; the importer's own wording before
    // it may vary.
    EXPECT_TRUE(shown[0].text.ends_with("\r\n" + broken)) << shown[0].text;
    EXPECT_EQ(Stats()[0], "kept.smf");
}

TEST_F(ImportExportTest, ModelsDroppedOnTheFormatPanelAreImported) {
    // An .obj file keeps its materials in a separate .mtl, so both are copied although only the
    // .obj is dropped.
    const std::string obj = Copy("two_objects.obj");
    Copy("two_objects.mtl");
    EXPECT_TRUE(TakesDrag(Panel(0), {obj}));
    EXPECT_FALSE(TakesDrag(Panel(1), {obj})); // Ani-rip takes SMF files alone
    Drop(Panel(0), {obj});
    // The counts are those expected of the .glb above: both formats must give the same 60 vertices
    // and 32 faces.
    EXPECT_EQ(Stats(), (Texts{"two_objects.obj", "4", "2", "60", "32", "1", "No"}));
    EXPECT_TRUE(TakeMessages().empty());
}

#endif

TEST_F(ImportExportTest, ExportWritesTheFormatPanelsModelWhereTheSaveDialogSays) {
    OpenIn(QStringLiteral("cmdFormat_0"), Model("walk.smf", {{"Body", 4, 3, 2}}));
    // The answer differs on purpose from the proposed walk.glb, to show that the ending chosen in
    // the dialog decides what is written.
    const std::string out = dir / "walk.gltf";
    chooser.answers = {{out}};
    Trigger(QStringLiteral("menuExport"));
    EXPECT_EQ(chooser.proposed, std::vector<std::string>{"walk.glb"});
    EXPECT_EQ(chooser.asked.back().title, "Export Model");
    EXPECT_NE(chooser.asked.back().filter.find("(*.ply)"), std::string::npos);
    EXPECT_EQ(TakeMessages(), Messages({{"Exported as : walk.gltf !", kTitleDone, MessageIcon::Information}}));
    EXPECT_TRUE(std::filesystem::exists(out));
    // The .gltf text file has its binary data in a file beside it, so a complete export leaves two
    // files.
    EXPECT_TRUE(std::filesystem::exists(dir / "walk.bin"));

    chooser.answers = {{}}; // a cancel writes nothing and says nothing
    Trigger(QStringLiteral("menuExport"));
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(ImportExportTest, ExportWithNoModelOpenSaysSo) {
    Trigger(QStringLiteral("menuExport"));
    EXPECT_EQ(TakeMessages(), Messages({{"No File Selected", kTitleNote, MessageIcon::Information}}));
    // The refusal comes before the dialog, so no file name is asked for when there is nothing to
    // write.
    EXPECT_TRUE(chooser.asked.empty());
}

TEST_F(ImportExportTest, TheMenuItemsHaveTheirShortcuts) {
#if QUORVEL_IMPORT
    EXPECT_EQ(Action(QStringLiteral("menuImport"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));
#else
    // findChild gives null when no such action exists: without import the item must be absent, not
    // just disabled.
    EXPECT_EQ(window->findChild<QAction*>(QStringLiteral("menuImport")), nullptr);
#endif
    EXPECT_EQ(Action(QStringLiteral("menuExport"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    // The Open dialog keeps its SMF filter.
    OpenIn(QStringLiteral("cmdFormat_0"), Model("a.smf", {{"a", 3, 1, 1}}));
    // Import has a filter of its own, and the Open button must not pick up its patterns.
    EXPECT_EQ(chooser.asked.back().filter, "SMF Files (*.smf)");
}

} // namespace
} // namespace quorvel::test
