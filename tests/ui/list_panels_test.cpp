// The Ani-mate and Part-mate lists: Add, Move, Remove, the resets, Save, drops and progress.
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>

#include "model/read_file.h"
#include "tests/ui/ui_fixture.h"
#include "ui/panel_lists.h"

namespace quorvel::test {
namespace {

using Rows_ = std::vector<std::string>;

// Shared steps for the list tests: reading button states, building one-frame models, clicking rows
// and reading the selection back. Widgets are found by object name in a string, so a renamed
// widget breaks these tests when they run, not when they compile.
class ListPanelsTest : public WindowTest {
protected:
    // Whether each of the named buttons can be clicked.
    std::vector<bool> Enabled(std::initializer_list<const char*> names) const {
        // The answers come in the order of names, so a caller compares them by position:
        // Enabled({"cmdAni_1", "cmdAni_2"}) giving {true, false} means that cmdAni_1 alone can be
        // clicked.
        std::vector<bool> enabled;
        for (const char* name : names)
            enabled.push_back(Find<QAbstractButton>(QString::fromLatin1(name))->isEnabled());
        return enabled;
    }
    // A model of one part and one frame; tag marks its vertices.
    std::string Frame(const std::string& name, int vertices = 3, int tag = 0) {
        // The vertex count is what makes frames agree or clash at Save: 4 against 3 is refused.
        // The tag comes back as the z of a vertex, which lets a test tell the frames apart once
        // they are joined.
        return Model(name, {{"Body", vertices, 1, 1, "body.bmp", tag}});
    }
    // A real mouse click, so the selection changes the way it does for a user. visualItemRect
    // answers in viewport coordinates, hence the click goes to the viewport and not to the list
    // itself. The row must exist and be in view.
    void Select(const QString& list, int row) const {
        QListWidget* box = List(list);
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier,
                          box->visualItemRect(box->item(row)).center());
    }
    // Reads the selection and not the current row: Qt keeps the two apart, and a row can be
    // current without being selected. No selection gives -1.
    int SelectedRow(const QString& list) const {
        const QListWidget* box = List(list);
        const QList<QListWidgetItem*> selected = box->selectedItems();
        return selected.isEmpty() ? -1 : box->row(selected.front());
    }
    // The tests compare whole messages, so a refusal must match in text, title and icon alike.
    Message Refused(const std::string& text) const {
        return Message{text, "File Not Saved", MessageIcon::Exclamation};
    }
};

TEST_F(ListPanelsTest, AniMateAddSkipsListedFilesAndSortsByByteOrder) {
    Trigger(QStringLiteral("menuMode_2"));
    const std::string a = Frame("walk/a.smf");
    const std::string big = Frame("walk/B.smf");
    // Same file name as the first, in another folder. Duplicates are judged by the whole path, so
    // both stay listed.
    const std::string other = Frame("run/a.smf");
    AddTo(QStringLiteral("cmdAni_0"), {a});
    // walk/a.smf is listed already, so B.smf alone is new here, and the next Add likewise brings
    // one new file. Five paths are offered in the three Adds, and three rows result.
    AddTo(QStringLiteral("cmdAni_0"), {a, big});
    AddTo(QStringLiteral("cmdAni_0"), {other, a});
    // run/ comes before walk/, and B.smf before a.smf.
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), (Rows_{"a.smf", "B.smf", "a.smf"}));
    // The rows show file names alone and cannot tell the two a.smf apart, so the paths are
    // compared too. In bytes "r" is below "w", and "B" (0x42) is below "a" (0x61); a sort that
    // ignored case would put walk/a.smf before walk/B.smf.
    EXPECT_EQ(window->State().gAniFiles.Paths(), (Rows_{other, big, a}));
    EXPECT_EQ(SelectedRow(QStringLiteral("ListAni")), -1);
    EXPECT_EQ(std::filesystem::current_path(), dir.path() / "run") << "the dialog moves the current folder";
}

TEST_F(ListPanelsTest, PartMateKeepsTheOrderOfAdding) {
    Trigger(QStringLiteral("menuMode_4"));
    const std::string c = Frame("c.smf");
    const std::string a = Frame("a.smf");
    const std::string b = Frame("b.smf");
    AddTo(QStringLiteral("cmdMerge_0"), {c, a});
    // a.smf is a repeat and keeps its second place, while b.smf goes to the end. Were this list
    // sorted as Ani-mate's is, c.smf would come last. The order matters because Save writes the
    // parts in it.
    AddTo(QStringLiteral("cmdMerge_0"), {a, b});
    EXPECT_EQ(Rows(QStringLiteral("ListMerge")), (Rows_{"c.smf", "a.smf", "b.smf"}));
}

using Flags = std::vector<bool>;

TEST_F(ListPanelsTest, MovesKeepTheMovedFileSelectedAndAddSortsAgain) {
    Trigger(QStringLiteral("menuMode_2"));
    AddTo(QStringLiteral("cmdAni_0"), {Frame("a.smf"), Frame("b.smf"), Frame("c.smf")});

    // No row selected: Move up, Move down and Remove cannot act, and rest.
    EXPECT_EQ(Enabled({"cmdAni_1", "cmdAni_2", "cmdAni_3"}), (Flags{false, false, false}));
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), (Rows_{"a.smf", "b.smf", "c.smf"}));

    // c.smf starts in row 2. One Move up swaps it with b.smf and gives a, c, b.
    Select(QStringLiteral("ListAni"), 2);
    Click(QStringLiteral("cmdAni_1"));
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), (Rows_{"a.smf", "c.smf", "b.smf"}));
    EXPECT_EQ(SelectedRow(QStringLiteral("ListAni")), 1);
    EXPECT_EQ(Enabled({"cmdAni_1", "cmdAni_2", "cmdAni_3"}), (Flags{true, true, true}));
    // No click on the list in between: the second Move up acts on c.smf because the first one left
    // it selected. If the selection stayed with the row number, another file would move from here
    // on.
    Click(QStringLiteral("cmdAni_1"));
    EXPECT_EQ(Enabled({"cmdAni_1", "cmdAni_2", "cmdAni_3"}), (Flags{false, true, true}))
        << "the first row goes no higher";
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), (Rows_{"c.smf", "a.smf", "b.smf"}));
    EXPECT_EQ(SelectedRow(QStringLiteral("ListAni")), 0);

    // The list is now c, a, b, so row 1 is a.smf. Move down swaps it with b.smf and gives c, b, a,
    // with a.smf still selected in the last row.
    Select(QStringLiteral("ListAni"), 1);
    Click(QStringLiteral("cmdAni_2"));
    EXPECT_EQ(Enabled({"cmdAni_1", "cmdAni_2", "cmdAni_3"}), (Flags{true, false, true}))
        << "the last row goes no lower";
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), (Rows_{"c.smf", "b.smf", "a.smf"}));
    EXPECT_EQ(SelectedRow(QStringLiteral("ListAni")), 2);

    // The next Add gives up the order made by hand, also when it adds nothing.
    AddTo(QStringLiteral("cmdAni_0"), {dir / "b.smf"});
    // b.smf was listed already, so the rows are the same three files; their order alone has
    // changed, from c, b, a back to a, b, c.
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), (Rows_{"a.smf", "b.smf", "c.smf"}));
}

TEST_F(ListPanelsTest, ALongRowIsShortenedInTheMiddleWithItsPathInTheTooltip) {
    Trigger(QStringLiteral("menuMode_4"));
    const std::string name = "a handle whose name is far too long for the list box.smf";
    const std::string path = Frame(name);
    AddTo(QStringLiteral("cmdMerge_0"), {path, Frame("lid.smf")});
    QListWidget* list = List(QStringLiteral("ListMerge"));
    ASSERT_EQ(list->count(), 2);
    // Each row must end inside the viewport. A row wider than that would call for scrolling
    // sideways instead of being shortened.
    for (int row = 0; row < list->count(); ++row)
        EXPECT_LE(list->visualItemRect(list->item(row)).right(), list->viewport()->rect().right()) << row;
    // Cutting the middle leaves both the start of the name and its .smf ending readable. The
    // shortening happens when the row is painted, so text() below still gives the full name.
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(list->item(0)->text().toStdString(), name) << "a screen reader reads the row whole";
    EXPECT_EQ(list->item(0)->toolTip().toStdString(), path);
}

TEST_F(ListPanelsTest, RemoveTakesTheSelectedRowAndRemoveAllTheRest) {
    Trigger(QStringLiteral("menuMode_4"));
    AddTo(QStringLiteral("cmdMerge_0"), {Frame("a.smf"), Frame("b.smf"), Frame("c.smf")});
    // The button numbers differ between the two panels: Remove is cmdMerge_1 here but cmdAni_3 in
    // Ani-mate, and Save is cmdMerge_3 here but cmdAni_5 there.
    EXPECT_EQ(Enabled({"cmdMerge_1"}), Flags{false}) << "no row selected";
    Select(QStringLiteral("ListMerge"), 1);
    Click(QStringLiteral("cmdMerge_1"));
    EXPECT_EQ(Rows(QStringLiteral("ListMerge")), (Rows_{"a.smf", "c.smf"}));
    // The row that moves up into the gap is not selected in its turn, so a second click on Remove
    // cannot take c.smf by accident.
    EXPECT_EQ(SelectedRow(QStringLiteral("ListMerge")), -1);
    Click(QStringLiteral("cmdMerge_2"));
    EXPECT_TRUE(Rows(QStringLiteral("ListMerge")).empty());
    // The path list behind the rows must be emptied with them. Rows cleared on their own would
    // leave files that the next Save still joins.
    EXPECT_TRUE(window->State().gMergeFiles.empty());
    EXPECT_EQ(Enabled({"cmdMerge_1"}), Flags{false}) << "an empty list";
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(ListPanelsTest, AddToOneListEmptiesTheOtherAndTheSingleFilePanels) {
    const std::string a = Frame("a.smf");
    const std::string b = Frame("b.smf");
    // Gives the Format panel a file to show, so that the check for "*.SMF" after the Add below
    // proves a reset and not just the starting state.
    OpenIn(QStringLiteral("cmdFormat_0"), Model("barrel.smf", {{"Body"}, {"Lid"}}));
    Trigger(QStringLiteral("menuMode_4"));
    AddTo(QStringLiteral("cmdMerge_0"), {a});
    Type(QStringLiteral("txtMerge"), QStringLiteral("Joined"));
    EXPECT_EQ(Label(QStringLiteral("lblStats_0"))->text(), QStringLiteral("*.SMF"));

    Trigger(QStringLiteral("menuMode_2"));
    // Typed before the Add on purpose: an Add resets the other list's name box to NewFile but must
    // leave the name in its own panel alone.
    Type(QStringLiteral("txtAni"), QStringLiteral("Walk"));
    AddTo(QStringLiteral("cmdAni_0"), {b});
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), Rows_{"b.smf"});
    EXPECT_EQ(Text(QStringLiteral("txtAni"))->text(), QStringLiteral("Walk"));
    EXPECT_TRUE(Rows(QStringLiteral("ListMerge")).empty());
    EXPECT_EQ(Text(QStringLiteral("txtMerge"))->text(), QStringLiteral("NewFile"));

    // The emptied list starts afresh: its earlier files do not come back.
    Trigger(QStringLiteral("menuMode_4"));
    // Part-mate held a.smf before Ani-mate's Add emptied it. Had its paths outlived its rows,
    // a.smf would show up again beside b.smf.
    AddTo(QStringLiteral("cmdMerge_0"), {b});
    EXPECT_EQ(Rows(QStringLiteral("ListMerge")), Rows_{"b.smf"});
    EXPECT_TRUE(Rows(QStringLiteral("ListAni")).empty());
}

TEST_F(ListPanelsTest, ACancelledAddStillResets) {
    Trigger(QStringLiteral("menuMode_4"));
    AddTo(QStringLiteral("cmdMerge_0"), {Frame("a.smf")});
    Trigger(QStringLiteral("menuMode_2"));
    // An empty answer stands for a dialog that was cancelled. No file is added, yet a.smf leaves
    // the Part-mate list, because the reset does not wait for a choice.
    AddTo(QStringLiteral("cmdAni_0"), {});
    EXPECT_TRUE(Rows(QStringLiteral("ListAni")).empty());
    EXPECT_TRUE(Rows(QStringLiteral("ListMerge")).empty());
}

TEST_F(ListPanelsTest, SaveWithAnEmptyListRefuses) {
    Trigger(QStringLiteral("menuMode_2"));
    Click(QStringLiteral("cmdAni_5"));
    Trigger(QStringLiteral("menuMode_4"));
    Click(QStringLiteral("cmdMerge_3"));
    // One refusal from each panel, with the same text, title and icon. Neither click gets as far
    // as reading or writing a file.
    EXPECT_EQ(TakeMessages(), (Messages({Refused("No files in list box"), Refused("No files in list box")})));
}

TEST_F(ListPanelsTest, AniMateSaveJoinsTheFramesInListOrder) {
    Trigger(QStringLiteral("menuMode_2"));
    // Tags 1, 2 and 3 mark the frames by the file they came from, so the joined file itself can
    // show in which order they were taken.
    AddTo(QStringLiteral("cmdAni_0"), {Frame("f1.smf", 3, 1), Frame("f2.smf", 3, 2), Frame("f3.smf", 3, 3)});
    Select(QStringLiteral("ListAni"), 0);
    Click(QStringLiteral("cmdAni_2")); // f2, f1, f3
    // The space does not reach the file name: "Walk Cycle" is saved as WalkCycle.SMF.
    Type(QStringLiteral("txtAni"), QStringLiteral("Walk Cycle"));
    Click(QStringLiteral("cmdAni_5"));
    EXPECT_EQ(TakeMessages(),
              Messages({Message{"File Saved as : WalkCycle.SMF !", "Done", MessageIcon::Information}}));
    const ReadResult joined = ReadModelFile(dir / "WalkCycle.SMF");
    ASSERT_TRUE(joined.ok()) << joined.fault;
    // Three files of one frame each become one part with three frames, unlike Part-mate, where
    // each file adds a part.
    ASSERT_EQ(joined.model.parts.size(), 1U);
    const SmfPart& part = joined.model.parts[0];
    EXPECT_EQ(part.frameCount, 3);
    std::vector<float> tags;
    for (const SmfFrame& frame : part.frames)
        tags.push_back(frame.vertices.at(0).z);
    // The tags follow the list as it stood at Save, after f1.smf was moved down: 2, 1, 3. A Save
    // that sorted again would give 1, 2, 3.
    EXPECT_EQ(tags, (std::vector<float>{2, 1, 3}));
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), (Rows_{"f2.smf", "f1.smf", "f3.smf"}))
        << "Save keeps the list";
}

TEST_F(ListPanelsTest, PartMateSaveJoinsTheFirstParts) {
    Trigger(QStringLiteral("menuMode_4"));
    // The two models differ in vertex count, 4 and 8, which Ani-mate would refuse. Here each
    // becomes a part of its own, so the counts need not agree.
    AddTo(QStringLiteral("cmdMerge_0"),
          {Model("lid.smf", {{"Lid", 4, 1, 2}}), Model("box.smf", {{"Box", 8, 1, 12}})});
    Click(QStringLiteral("cmdMerge_3"));
    EXPECT_EQ(TakeMessages(),
              Messages({Message{"File Saved as : NewFile.SMF !", "Done", MessageIcon::Information}}));
    // No name was typed, so the file takes the box's default, NewFile.
    const ReadResult joined = ReadModelFile(dir / "NewFile.SMF");
    ASSERT_TRUE(joined.ok()) << joined.fault;
    ASSERT_EQ(joined.model.parts.size(), 2U);
    EXPECT_EQ(joined.model.parts[0].name, "Lid");
    EXPECT_EQ(joined.model.parts[1].name, "Box");
}

TEST_F(ListPanelsTest, AReadFaultKeepsTheList) {
    Trigger(QStringLiteral("menuMode_4"));
    const std::string bad = dir / "bad.smf";
    // A header line and one more, then the end: Add lists the file, and it is Save that finds it
    // cannot be read.
    WriteBytes(bad, CrLf({"C3DMODEL", "4"}));
    AddTo(QStringLiteral("cmdMerge_0"), {Frame("a.smf"), bad});
    Click(QStringLiteral("cmdMerge_3"));
    const std::vector<Message> shown = TakeMessages();
    // An ASSERT, because the lines below index shown[0] and would read past the end of an empty
    // list.
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].title, "Source read error");
    EXPECT_NE(shown[0].text.find(bad), std::string::npos) << "the message names the file: " << shown[0].text;
    EXPECT_EQ(Rows(QStringLiteral("ListMerge")), (Rows_{"a.smf", "bad.smf"}));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "NewFile.SMF"));
}

TEST_F(ListPanelsTest, AnAddPastTheListLimitIsRefusedBeforeAnyFileIsRead) {
    Trigger(QStringLiteral("menuMode_4"));
    AddTo(QStringLiteral("cmdMerge_0"), {Frame("a.smf")});
    std::vector<std::string> many; // none of them exists, so a read would fault
    // With a.smf listed already, this batch makes kMostFiles + 1. The limit therefore has to count
    // the rows that are there, not just the new ones.
    for (int i = 0; i < kMostFiles; ++i)
        many.push_back(dir / ("missing" + std::to_string(i) + ".smf"));
    AddTo(QStringLiteral("cmdMerge_0"), many);
    EXPECT_EQ(TakeMessages(), Messages({Refused("Too many files in list box")}));
    // The batch is refused as a whole: the list is not filled up to the limit first, and the file
    // listed earlier stays.
    EXPECT_EQ(Rows(QStringLiteral("ListMerge")), (Rows_{"a.smf"}));
}

// The list was built by hand: it stays, and the file that differs is the one selected.
TEST_F(ListPanelsTest, FilesThatDisagreeKeepTheListAndSelectTheFileThatDiffers) {
    Trigger(QStringLiteral("menuMode_2"));
    // Named to sort last, so that a.smf is the first file, the one whose count the others are held
    // against.
    const std::string odd = Frame("c.smf", 4);
    AddTo(QStringLiteral("cmdAni_0"), {Frame("a.smf", 3), Frame("b.smf", 3), odd});
    Type(QStringLiteral("txtAni"), QStringLiteral("Joined"));
    Click(QStringLiteral("cmdAni_5"));
    // a.smf sets the count at 3, b.smf agrees, and c.smf brings 4. The text names the file, the
    // line and both counts, so the user can see which file to take out.
    EXPECT_EQ(TakeMessages(), Messages({Message{"Vertex Count Mismatch in\r\n" + odd +
                                                    ", line 8\r\nvertex count 4, the first file has 3",
                                                "Source read error", MessageIcon::Information}}));
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), (Rows_{"a.smf", "b.smf", "c.smf"}));
    EXPECT_EQ(window->State().gAniFiles.size(), 3U);
    EXPECT_EQ(SelectedRow(QStringLiteral("ListAni")), 2);
    // The typed name stays as well, which is why the second Save below writes Joined.SMF without
    // any more typing.
    EXPECT_EQ(Text(QStringLiteral("txtAni"))->text(), QStringLiteral("Joined"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Joined.SMF"));

    // Remove takes the selected file out, and the rest then joins.
    Click(QStringLiteral("cmdAni_3"));
    Click(QStringLiteral("cmdAni_5"));
    EXPECT_EQ(TakeMessages(), Messages({Message{"File Saved as : Joined.SMF !", "Done", MessageIcon::Information}}));
}

// By content, as the reader would take them: an SMF file of any name, no other file named *.smf.
TEST_F(ListPanelsTest, DroppedFilesAreAddedAsAddWouldAddThem) {
    const std::string b = Frame("drop/b.smf");
    const std::string a = Frame("drop/a.smf");
    // The bytes of an SMF file under another extension. It is taken, while formula.smf, with the
    // right extension and other content, is not.
    const std::string exported = Frame("drop/exported.mdl");
    WriteBytes(dir / "drop/notes.txt", "text");
    WriteBytes(dir / "drop/formula.smf", "%alpha over beta");
    Trigger(QStringLiteral("menuMode_4"));
    AddTo(QStringLiteral("cmdMerge_0"), {Frame("c.smf")});

    Trigger(QStringLiteral("menuMode_2"));
    QWidget* list = List(QStringLiteral("ListAni"))->viewport();
    // A drag that holds nothing usable is turned away before the drop, so the pointer can already
    // show that it would do nothing.
    EXPECT_FALSE(TakesDrag(list, {dir / "drop/notes.txt"}));
    EXPECT_FALSE(TakesDrag(list, {dir / "drop/formula.smf"}));
    // Five files dropped, three taken. They arrive as b, exported, a and are listed sorted, as
    // after an Add.
    Drop(list, {b, dir / "drop/notes.txt", exported, dir / "drop/formula.smf", a});
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), (Rows_{"a.smf", "b.smf", "exported.mdl"}));
    EXPECT_TRUE(Rows(QStringLiteral("ListMerge")).empty()) << "the same reset as Add";
    EXPECT_EQ(std::filesystem::current_path(), dir.path() / "drop");

    Trigger(QStringLiteral("menuMode_4"));
    // Part-mate keeps the order of the drop, b before a, and the second b.smf is skipped as a
    // repeat.
    Drop(List(QStringLiteral("ListMerge"))->viewport(), {b, a, b});
    EXPECT_EQ(Rows(QStringLiteral("ListMerge")), (Rows_{"b.smf", "a.smf"}));
    EXPECT_TRUE(Rows(QStringLiteral("ListAni")).empty());
}

TEST_F(ListPanelsTest, ADroppedFileOpensInTheRipAndStripPanels) {
    const std::string walk = Model("drop/walk.smf", {{"Body", 3, 5, 1}, {"Arm", 3, 5, 1}});
    Trigger(QStringLiteral("menuMode_1"));
    // The drop lands on the edit box inside the combo. A QLineEdit takes dropped files as text by
    // itself, so the window has to handle the drop before the edit box does.
    Drop(Combo(QStringLiteral("ComboRip"))->lineEdit(), {walk});
    EXPECT_EQ(Label(QStringLiteral("lblFilerip"))->text(), QStringLiteral("walk.smf"));
    EXPECT_EQ(Combo(QStringLiteral("ComboRip"))->count(), 5);
    Trigger(QStringLiteral("menuMode_3"));
    Drop(Text(QStringLiteral("txtStrip")), {walk});
    EXPECT_EQ(Label(QStringLiteral("lblFilestrip"))->text(), QStringLiteral("walk.smf"));
    EXPECT_EQ(Combo(QStringLiteral("ComboStrip"))->count(), 2);
    EXPECT_EQ(Text(QStringLiteral("txtStrip"))->text(), QStringLiteral("NewFile")) << "no path pasted";
    // Opening the file in Part-strip puts the Ani-rip panel back to its empty state, although both
    // were given the same file.
    EXPECT_EQ(Label(QStringLiteral("lblFilerip"))->text(), QStringLiteral("*.SMF"));
}

// What the window shows of background work while the work waits.
struct Busy {
    QString caption;
    // These starting values are the opposite of what the test expects, so a field that was never
    // filled in fails its check.
    int progress = -1;
    bool cancelEnabled = false;
    bool panelEnabled = true;
    bool menusEnabled = true;
};

TEST_F(ListPanelsTest, ALongListReadsInTheBackgroundWithProgressInTheStatusBar) {
    Trigger(QStringLiteral("menuMode_2"));
    std::vector<std::string> frames;
    // Three files more than kProgressAbove, to be clearly past the length at which reading shows
    // its progress.
    for (int i = 1; i <= ListPanel::kProgressAbove + 3; ++i)
        frames.push_back(Frame("f" + std::to_string(i) + ".smf"));
    AddTo(QStringLiteral("cmdAni_0"), frames);
    const int heightBefore = window->height();

    // An ASSERT inside the hook leaves the hook and not the test. Empty means that the hook never
    // ran or stopped early, and the test ends on that below.
    std::optional<Busy> seen;
    int expectedProgress = -1;
    // Declared before it is made, because the hook captures it by reference and asks it for the
    // held progress. The hook runs after the click on Save, when the pointer is set.
    std::unique_ptr<HeldJobs> jobs;
    jobs = std::make_unique<HeldJobs>(*window, HeldJobs::At::FirstProgress, [&] {
        auto* bar = window->findChild<QProgressBar*>(QStringLiteral("progressBusy"));
        ASSERT_NE(bar, nullptr) << "no status bar while reading";
        // The bar follows the work's progress on its own time; the work waits until it has.
        expectedProgress = static_cast<int>(jobs->HeldDone() * static_cast<std::uint64_t>(bar->maximum()) /
                                            jobs->HeldTotal());
        // Waiting this way keeps the window's events going, without which the bar could not move.
        // It gives up after ten seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() == expectedProgress; }, 10000));
        // Copied now, since the status bar is gone once the work has ended.
        seen = Busy{Label(QStringLiteral("lblBusy"))->text(), bar->value(),
                    Find<QPushButton>(QStringLiteral("cmdCancel"))->isEnabled(), Panel(2)->isEnabled(),
                    window->menuBar()->isEnabled()};
    });
    window->UseJobs(*jobs);
    Click(QStringLiteral("cmdAni_5"));

    EXPECT_EQ(jobs->Held(), 1);
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->caption, QStringLiteral("Reading..."));
    // The share is multiplied before it is divided: 1 of 10 with a bar maximum of 1000 gives 100,
    // while dividing first would give 0 and fail here.
    EXPECT_GT(expectedProgress, 0);
    EXPECT_LT(expectedProgress, 1000) << "held at its first file of " << frames.size();
    EXPECT_EQ(seen->progress, expectedProgress);
    EXPECT_TRUE(seen->cancelEnabled);
    EXPECT_FALSE(seen->panelEnabled) << "nothing else may start meanwhile";
    EXPECT_FALSE(seen->menusEnabled);
    EXPECT_EQ(window->findChild<QStatusBar*>(QStringLiteral("statusBusy")), nullptr);
    // The status bar and the height it takes must both go again when the read ends.
    EXPECT_EQ(window->height(), heightBefore);
    EXPECT_TRUE(window->menuBar()->isEnabled());
    const std::vector<Message> shown = TakeMessages();
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].title, "Done") << shown[0].text;
}

// A Cancel while the read is on its way, and one that comes when the read has already taken
// its last look at the stop: both leave the list unsaved.
class ListCancelTest : public ListPanelsTest, public ::testing::WithParamInterface<HeldJobs::At> {};

TEST_P(ListCancelTest, CancelStopsTheReadAndLeavesEverythingAsItWas) {
    Trigger(QStringLiteral("menuMode_4"));
    std::vector<std::string> files;
    for (int i = 1; i <= ListPanel::kProgressAbove + 3; ++i)
        files.push_back(Frame("f" + std::to_string(i) + ".smf"));
    AddTo(QStringLiteral("cmdMerge_0"), files);
    const std::vector<std::string> rows = Rows(QStringLiteral("ListMerge"));

    // The parameter says where the work is held, and the click on Cancel comes while it waits
    // there. The caption and the button must change at once, before the work has had a chance to
    // notice the stop.
    HeldJobs jobs(*window, GetParam(), [this] {
        auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        ASSERT_NE(cancel, nullptr);
        ASSERT_TRUE(cancel->isEnabled());
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_EQ(Label(QStringLiteral("lblBusy"))->text(), QStringLiteral("Cancelling..."));
        EXPECT_FALSE(cancel->isEnabled()) << "one Cancel is enough";
    });
    window->UseJobs(jobs);
    Click(QStringLiteral("cmdMerge_3"));

    EXPECT_EQ(jobs.Held(), 1);
    // At the End hold the read had run its course, so the window has to heed the Cancel by itself
    // and drop a finished result.
    EXPECT_TRUE(TakeMessages().empty()) << "a cancel says nothing";
    EXPECT_EQ(Rows(QStringLiteral("ListMerge")), rows);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "NewFile.SMF"))
        << "nothing written";
    EXPECT_EQ(window->findChild<QStatusBar*>(QStringLiteral("statusBusy")), nullptr);
    EXPECT_TRUE(Panel(4)->isEnabled());
}

// The two moments take different paths to the same outcome: the read stops itself in the first,
// and its result is thrown away in the second.
INSTANTIATE_TEST_SUITE_P(When, ListCancelTest,
                         ::testing::Values(HeldJobs::At::FirstProgress, HeldJobs::At::End),
                         [](const ::testing::TestParamInfo<HeldJobs::At>& each) {
                             // GoogleTest takes letters, digits and underscores in these names,
                             // and they must differ within the suite.
                             return each.param == HeldJobs::At::End ? std::string("AfterTheLastCheck")
                                                                    : std::string("WhileReading");
                         });

// Work that throws (memory ran out as it ended) ends as a message under the action's title, and
// the window shows what it showed.
class ThrowingJobs final : public JobRunner {
public:
    JobEnd Run(const JobPlan& /*plan*/, const BusyWork& work) override {
        return RunCatching(
            [&work](std::stop_token stop, const ProgressTeller& tell) {
                // The work runs to its end first, so the read's result exists by the time the
                // throw comes. The window must still treat the job as failed and write nothing.
                work(std::move(stop), tell);
                throw std::bad_alloc();
            },
            {}, [](std::uint64_t, std::uint64_t) {});
    }
};

TEST_F(ListPanelsTest, MemoryThatRunsOutInTheReadIsToldAndTheListStays) {
    Trigger(QStringLiteral("menuMode_2"));
    AddTo(QStringLiteral("cmdAni_0"), {Frame("a.smf"), Frame("b.smf")});
    const std::vector<std::string> rows = Rows(QStringLiteral("ListAni"));
    ThrowingJobs jobs;
    window->UseJobs(jobs);
    Click(QStringLiteral("cmdAni_5"));
    // The text comes from the exception and the title from the action that was running, the same
    // title a file that cannot be read gets.
    EXPECT_EQ(TakeMessages(),
              Messages({Message{"Not enough memory", "Source read error", MessageIcon::Exclamation}}));
    EXPECT_EQ(Rows(QStringLiteral("ListAni")), rows);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "NewFile.SMF"));
}

} // namespace
} // namespace quorvel::test
