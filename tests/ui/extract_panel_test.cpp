// What the Ani-rip and Part-strip panels share: the panel with no file, a model that fills its
// list, and a model with one entry only. What each does of its own is in its own test file.
#include "tests/ui/ui_fixture.h"

namespace quorvel::test {
namespace {

// Runs one set of tests over two panels, with everything that differs between them held in a
// parameter row. The fixture turns a row's mode into a menu trigger and its panel into object
// names, so the test bodies name neither panel. A test opens a model built from the row's part
// shapes, then compares title, list, option buttons and messages with the row's texts. Rows are
// filled by position, so the field order here has to match the order of the values at the end.
struct ExtractPanelCase {
    const char* name;
    int mode;
    const char* panel; // the object names' middle: "Rip" in cmdRip_0, ComboRip, optRip_1, txtRip
    const char* titleLabel;
    const char* emptyCaption;
    const char* selectedText;
    const char* allText;
    // A model whose list has entries, and the list it gives.
    std::vector<PartShape> filled;
    std::vector<const char*> entries;
    const char* summary;
    // A model with one entry only, the note it gives and its summary.
    std::vector<PartShape> single;
    const char* note;
    const char* emptySummary;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const ExtractPanelCase& each, std::ostream* out) {
    *out << each.name;
}

class ExtractPanelTest : public WindowTest, public ::testing::WithParamInterface<ExtractPanelCase> {
protected:
    // The row for mode 1 triggers menuMode_1 and the row for mode 3 triggers menuMode_3, so each
    // test body starts with its panel chosen.
    void SetUp() override { Trigger(QStringLiteral("menuMode_%1").arg(GetParam().mode)); }

    // Puts the row's panel between prefix and suffix: ("cmd", "_0") gives cmdRip_0 or cmdStrip_0,
    // and ("Combo") gives ComboRip or ComboStrip.
    QString Named(const char* prefix, const char* suffix = "") const {
        return QString::fromLatin1(prefix) + QString::fromLatin1(GetParam().panel) +
               QString::fromLatin1(suffix);
    }
    void Open(const std::string& path) { OpenIn(Named("cmd", "_0"), path); }
    void Save() { Click(Named("cmd", "_1")); }
    QComboBox* List() const { return Combo(Named("Combo")); }
    QRadioButton* Selected() const { return Option(Named("opt", "_0")); }
    QRadioButton* All() const { return Option(Named("opt", "_1")); }
    QString BaseName() const { return Text(Named("txt"))->text(); }
    QString Title() const { return Label(QString::fromLatin1(GetParam().titleLabel))->text(); }
};

TEST_P(ExtractPanelTest, StartsWithNoFile) {
    const ExtractPanelCase& c = GetParam();
    EXPECT_EQ(Title(), QStringLiteral("*.SMF"));
    EXPECT_EQ(List()->count(), 0);
    // The caption is text in the box and not an entry, which is why the count above is 0 while a
    // text shows.
    EXPECT_EQ(List()->currentText(), QString::fromLatin1(c.emptyCaption));
    // Negating the "or" demands that both are false: neither enabled nor checked.
    EXPECT_FALSE(Selected()->isEnabled() || Selected()->isChecked());
    EXPECT_FALSE(All()->isEnabled() || All()->isChecked());
    EXPECT_EQ(BaseName(), QStringLiteral("NewFile"));
    // As shown, the access key underlined.
    EXPECT_EQ(Selected()->text(), QString::fromLatin1(c.selectedText));
    EXPECT_EQ(All()->text(), QString::fromLatin1(c.allText));
    // The size is a ratio to the application's font, so the test holds for whatever font the
    // system has: at 11 points it expects 13.
    EXPECT_DOUBLE_EQ(All()->font().pointSizeF(), QApplication::font().pointSizeF() * 9.75 / 8.25);
}

TEST_P(ExtractPanelTest, AModelWithEntriesFillsTheList) {
    const ExtractPanelCase& c = GetParam();
    Open(Model("model.smf", c.filled));
    EXPECT_EQ(Title(), QStringLiteral("model.smf"));
    // This has to be an ASSERT: the loop below indexes c.entries by the list's count, and a longer
    // list would read past its end.
    ASSERT_EQ(List()->count(), static_cast<int>(c.entries.size()));
    for (int i = 0; i < List()->count(); ++i)
        EXPECT_EQ(List()->itemText(i), QString::fromLatin1(c.entries[static_cast<std::size_t>(i)])) << i;
    // The summary is no entry of either row, so filling the list must not leave the first entry as
    // the current text.
    EXPECT_EQ(List()->currentText(), QString::fromLatin1(c.summary));
    EXPECT_TRUE(All()->isEnabled());
    // Opening alone enables only the "All" option; the "Selected" one stays disabled while the box
    // shows the summary.
    EXPECT_FALSE(Selected()->isEnabled());
    EXPECT_FALSE(All()->isChecked() || Selected()->isChecked());
    EXPECT_TRUE(TakeMessages().empty());
}

// A model with one entry is told so and shows no file; "All ..." then finds nothing to write.
TEST_P(ExtractPanelTest, AModelWithOneEntryHasNothingToExtract) {
    const ExtractPanelCase& c = GetParam();
    Open(Model("single.smf", c.single));
    EXPECT_EQ(TakeMessages(), Messages({Message{c.note, "note", MessageIcon::Information}}));
    EXPECT_EQ(Title(), QStringLiteral("*.SMF"));
    EXPECT_EQ(List()->count(), 0);
    // The option is enabled although the title and the list show no file, which lets the click
    // below go through.
    EXPECT_TRUE(All()->isEnabled());
    Click(Named("opt", "_1"));
    EXPECT_EQ(List()->currentText(), QString::fromLatin1(c.emptySummary));
    Save();
    const std::vector<Message> shown = TakeMessages();
    ASSERT_EQ(shown.size(), 1U);
    // Only success is ruled out here; the wording of the message is left open, since the rows
    // carry no text for it.
    EXPECT_NE(shown[0].title, "Done");
    std::vector<std::string> models;
    // The length test comes first because size() - 4 would wrap round for a shorter name and make
    // substr throw.
    for (const std::string& name : dir.Files())
        if (name.size() > 4 && name.substr(name.size() - 4) == ".smf")
            models.push_back(name);
    // The opened model is itself in the folder, so it is the one name expected.
    EXPECT_EQ(models, std::vector<std::string>{"single.smf"}) << "something was written";
}

const std::vector<const char*> kTwelveFrames{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"};

// In a part shape the numbers are vertices, frames and faces. The first row's parts have 12
// frames, hence the entries 1 to 12; the second row lists part names, so the 10 frames of "Arm L"
// do not affect its total of 2.
INSTANTIATE_TEST_SUITE_P(Panels, ExtractPanelTest,
                         ::testing::Values(ExtractPanelCase{"AniRip",
                                                            1,
                                                            "Rip",
                                                            "lblFilerip",
                                                            "Frame Number",
                                                            "S&elected Frame",
                                                            "&All Frames",
                                                            {{"Body", 3, 12, 1}, {"Arm", 3, 12, 1}},
                                                            kTwelveFrames,
                                                            "Total Frames : 12",
                                                            {{"Body", 3, 1, 1}},
                                                            "Not an animated model",
                                                            "Total Frames : 0"},
                                           ExtractPanelCase{"PartStrip",
                                                            3,
                                                            "Strip",
                                                            "lblFilestrip",
                                                            "Part Name",
                                                            "Selec&ted Part",
                                                            "&All Parts",
                                                            {{"Body", 4, 1, 2}, {"Arm L", 3, 10, 1}},
                                                            {"Body", "Arm L"},
                                                            "Total Parts : 2",
                                                            {{"Body"}},
                                                            "Model has only one part",
                                                            "Total Parts : 0"}),
                         [](const ::testing::TestParamInfo<ExtractPanelCase>& each) {
                             // The name becomes the test's suffix, so it must be unique among the
                             // rows and hold only letters, digits and underscores.
                             return std::string(each.param.name);
                         });

} // namespace
} // namespace quorvel::test
