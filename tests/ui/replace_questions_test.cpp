// The window's saves ask before they replace a file: the model they read, or any other file
// already there while the Preferences say so.
#include <QCheckBox>
#include <QPushButton>

#include "model/read_file.h"
#include "ui/panel_host.h"
#include "tests/ui/ui_fixture.h"

namespace quorvel::test {
namespace {

using Names = std::vector<std::string>;

constexpr std::size_t kReplace = 0;

class ReplaceQuestionsTest : public WindowTest {
protected:
    static Question SourceQuestion(const std::string& name) {
        return Question{Message{name + " is the model being read.\r\nReplacing it loses the model as the file "
                                       "holds it now. Replace it?",
                                "Replace File", MessageIcon::Exclamation},
                        {"&Replace", "Cancel"},
                        1,
                        1};
    }
    static Question ExistsQuestion(const std::string& name, bool several) {
        Question question{Message{name + " already exists. Replace it?", "Replace File", MessageIcon::Exclamation},
                          several ? Names{"&Replace", "Replace &All", "&Skip", "Cancel"}
                                  : Names{"&Replace", "&Skip", "Cancel"},
                          several ? 3U : 2U,
                          several ? 3U : 2U};
        return question;
    }
    std::vector<Question> TakeQuestions() {
        std::vector<Question> asked;
        asked.swap(prompter.asked);
        return asked;
    }
    // Whether the file still holds the model it was made with (its first part's name).
    std::string FirstPart(const std::string& path) const {
        const ReadResult read = ReadModelFile(path);
        return read.ok() && !read.model.parts.empty() ? read.model.parts[0].name : "unreadable";
    }
};

// The list holds the file that its save would write; Cancel, the default, leaves it whole.
TEST_F(ReplaceQuestionsTest, AJoinedSaveAsksBeforeReplacingAFileOfItsList) {
    Trigger(QStringLiteral("menuMode_4"));
    const std::string joined = Model("NewFile.SMF", {{"Lid"}});
    AddTo(QStringLiteral("cmdMerge_0"), {joined, Model("box.smf", {{"Box"}})});
    Click(QStringLiteral("cmdMerge_3"));
    EXPECT_EQ(TakeQuestions(), std::vector<Question>{SourceQuestion("NewFile.SMF")});
    EXPECT_TRUE(TakeMessages().empty()) << "a cancelled save says nothing more";
    const ReadResult kept = ReadModelFile(joined);
    ASSERT_TRUE(kept.ok()) << kept.fault;
    EXPECT_EQ(kept.model.parts.size(), 1U);

    prompter.answers = {kReplace};
    Click(QStringLiteral("cmdMerge_3"));
    EXPECT_EQ(TakeQuestions().size(), 1U);
    EXPECT_EQ(TakeMessages(), Messages({Message{"File Saved as : NewFile.SMF !", "Done", MessageIcon::Information}}));
    const ReadResult replaced = ReadModelFile(joined);
    ASSERT_TRUE(replaced.ok()) << replaced.fault;
    EXPECT_EQ(replaced.model.parts.size(), 2U);
}

// A part saved under the name of the file it came from is asked about even with the
// Preferences' question turned off.
TEST_F(ReplaceQuestionsTest, APartSavedOverItsOwnModelIsAskedAboutAlways) {
    window->State().askBeforeReplacing = false;
    Trigger(QStringLiteral("menuMode_3"));
    const std::string arm = Model("Arm.smf", {{"Arm"}, {"Leg"}});
    OpenIn(QStringLiteral("cmdStrip_0"), arm);
    Pick(QStringLiteral("ComboStrip"), 0);
    Click(QStringLiteral("cmdStrip_1"));
    EXPECT_EQ(TakeQuestions(), std::vector<Question>{SourceQuestion("Arm.smf")});
    EXPECT_EQ(ReadModelFile(arm).model.parts.size(), 2U) << "the model as it was";
    EXPECT_TRUE(TakeMessages().empty());
}

// Skip leaves one file as it is, Replace All answers for the rest.
TEST_F(ReplaceQuestionsTest, ASaveOfSeveralFilesAsksAboutEachThatExists) {
    Trigger(QStringLiteral("menuMode_1"));
    OpenIn(QStringLiteral("cmdRip_0"), Model("walk.smf", {{"Walk", 3, 3, 1}}));
    const std::string first = Model("NewFile01.smf", {{"Old"}});
    const std::string third = Model("NewFile03.smf", {{"Old"}});
    Click(QStringLiteral("optRip_1"));
    prompter.answers = {2, 1}; // Skip, Replace All
    Click(QStringLiteral("cmdRip_1"));
    EXPECT_EQ(TakeQuestions(), (std::vector<Question>{ExistsQuestion("NewFile01.smf", true),
                                                      ExistsQuestion("NewFile03.smf", true)}));
    EXPECT_EQ(FirstPart(first), "Old");
    EXPECT_EQ(FirstPart(dir / "NewFile02.smf"), "Walk");
    EXPECT_EQ(FirstPart(third), "Walk");
    EXPECT_EQ(TakeMessages(),
              Messages({Message{"Last File Saved : NewFile03.smf !", "Done", MessageIcon::Information}}));
}

// The Preferences' check box: shown as stored, and turned off a save replaces unasked.
TEST_F(ReplaceQuestionsTest, ThePreferencesTurnTheQuestionOff) {
    const std::string barrel = Model("barrel.smf", {{"Body"}});
    const std::string copy = Model("Newbarrel.smf", {{"Old"}});
    OpenIn(QStringLiteral("cmdFormat_0"), barrel);
    Click(QStringLiteral("cmdFormat_1"));
    EXPECT_EQ(TakeQuestions(), std::vector<Question>{ExistsQuestion("Newbarrel.smf", false)});
    EXPECT_EQ(FirstPart(copy), "Old");

    Trigger(QStringLiteral("menuPrefs"));
    QCheckBox* ask = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->objectName() == QLatin1String("formPrefs"))
            ask = widget->findChild<QCheckBox*>(QStringLiteral("chkAskReplace"));
    ASSERT_NE(ask, nullptr);
    EXPECT_TRUE(ask->isChecked()) << "on by default";
    QTest::mouseClick(ask, Qt::LeftButton, Qt::NoModifier, QPoint(4, ask->height() / 2));
    QTest::mouseClick(ask->window()->findChild<QPushButton*>(QStringLiteral("cmdOkay")), Qt::LeftButton);
    EXPECT_EQ(QtSettingsStore(QString::fromStdString(iniPath)).Get("SaveOptions", "AskReplace", "absent"), "0");

    Click(QStringLiteral("cmdFormat_1"));
    EXPECT_TRUE(TakeQuestions().empty());
    EXPECT_EQ(FirstPart(copy), "Body");
    Restart();
    EXPECT_FALSE(window->State().askBeforeReplacing) << "kept with the other options";
}

// A save large enough to run in the background asks from its thread and waits for the answer.
TEST_F(ReplaceQuestionsTest, ASaveInTheBackgroundAsksAndWaitsForTheAnswer) {
    // A count holds at most 32767 vertices: two parts of half the lines each.
    const int half = static_cast<int>(kBusyFromLines / 2);
    const std::string big = Model("big.smf", {{"Body", half, 1, 1}, {"Lid", half, 1, 1}});
    const std::string copy = Model("Newbig.smf", {{"Old"}});
    OpenIn(QStringLiteral("cmdFormat_0"), big);
    prompter.answers = {kReplace};
    Click(QStringLiteral("cmdFormat_1"));
    EXPECT_EQ(TakeQuestions(), std::vector<Question>{ExistsQuestion("Newbig.smf", false)});
    EXPECT_EQ(FirstPart(copy), "Body");
    EXPECT_EQ(TakeMessages(), Messages({Message{"Saved as : Newbig.smf !", "Done", MessageIcon::Information}}));
}

} // namespace
} // namespace quorvel::test
