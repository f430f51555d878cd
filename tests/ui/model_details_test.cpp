// View > Model Details: the part table and the problems of the Format panel's model, and a part
// picked there shown alone in the Preview.
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <filesystem>
#include <optional>

#include "check/check_model.h"
#include "tests/ui/ui_fixture.h"
#include "ui/model_details.h"

namespace quorvel::test {
namespace {

// A Preview window that keeps what it was asked to show.
class RecordingPreview final : public PreviewSurface {
public:
    using PreviewSurface::PreviewSurface;
    void Show(PreviewRequest request) override { shown.push_back(std::move(request)); }
    bool Busy() const override { return false; }
    std::vector<PreviewRequest> shown;
};

class ModelDetailsTest : public WindowTest {
protected:
    ModelDetailsTest() {
        UsePreviews([this](SettingsStore& /*store*/, QWidget* parent) {
            preview = new RecordingPreview(parent);
            preview->setWindowFlag(Qt::Window);
            return preview;
        });
        Restart();
    }

    ModelDetails* Details() const {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* details = qobject_cast<ModelDetails*>(widget); details != nullptr && details->isVisible())
                return details;
        return nullptr;
    }

    static std::vector<std::vector<std::string>> Cells(const QTableWidget* table) {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int c = 0; c < table->columnCount(); ++c)
                row.push_back(table->item(r, c) != nullptr ? table->item(r, c)->text().toStdString() : "");
        }
        return rows;
    }

    // A model file large enough for its check to go to the background: eight frames of 30,000
    // vertices, some 5 MB.
    std::string LargeModel() {
        const std::string path = Model("large.smf", {{"Big", 30000, 8, 1}, {"Small", 3, 1, 1}});
        EXPECT_GE(std::filesystem::file_size(path), kBusyFromBytes);
        return path;
    }

    RecordingPreview* preview = nullptr;
};

TEST_F(ModelDetailsTest, TheTableOfPartsAndTheProblemsOfTheFormatPanelsModel) {
    EXPECT_EQ(Action(QStringLiteral("menuDetails"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    Trigger(QStringLiteral("menuDetails"));
    ModelDetails* details = Details();
    ASSERT_NE(details, nullptr);
    auto* parts = details->findChild<QTableWidget*>(QStringLiteral("tblParts"));
    auto* problems = details->findChild<QTableWidget*>(QStringLiteral("tblProblems"));
    ASSERT_NE(parts, nullptr);
    ASSERT_NE(problems, nullptr);
    EXPECT_EQ(details->findChild<QLabel*>(QStringLiteral("lblParts"))->text(),
              QStringLiteral("&Parts: no model is open on the Format panel"));
    EXPECT_EQ(parts->rowCount(), 0);

    // Opening a model while the window is up fills it.
    const std::string path = Model("barrel.smf", {{"Lid", 3, 1, 1}, {"Body", 4, 2, 1}});
    OpenIn(QStringLiteral("cmdFormat_0"), path);
    EXPECT_EQ(details->findChild<QLabel*>(QStringLiteral("lblParts"))->text(), QStringLiteral("&Parts of barrel.smf:"));
    EXPECT_EQ(Cells(parts), (std::vector<std::vector<std::string>>{
                                {"1", "Lid", "3", "1", "1", "body.bmp", "1,1,0 .. 1,3,0"},
                                {"2", "Body", "4", "1", "2", "body.bmp", "1,1,0 .. 2,4,0"}}));
    // The problems are the check's, each with its line.
    const CheckReport report = CheckModelFile(path);
    ASSERT_FALSE(report.problems.empty());
    EXPECT_EQ(details->findChild<QLabel*>(QStringLiteral("lblProblems"))->text().toStdString(),
              "P&roblems: " + Verdict(report));
    ASSERT_EQ(problems->rowCount(), static_cast<int>(report.problems.size()));
    EXPECT_EQ(Cells(problems)[0], (std::vector<std::string>{std::to_string(report.problems[0].line),
                                                            std::string(SeverityName(report.problems[0].severity)),
                                                            report.problems[0].text}));
    // Screen readers hear what each table is; the captions take the focus to them.
    EXPECT_EQ(parts->accessibleName(), QStringLiteral("Parts"));
    EXPECT_EQ(problems->accessibleName(), QStringLiteral("Problems"));
    EXPECT_EQ(details->findChild<QLabel*>(QStringLiteral("lblParts"))->buddy(), parts);
}

TEST_F(ModelDetailsTest, APartPickedShowsAloneInThePreview) {
    OpenIn(QStringLiteral("cmdFormat_0"), Model("barrel.smf", {{"Lid", 3, 1, 1}, {"Body", 4, 2, 1}}));
    Trigger(QStringLiteral("menuDetails"));
    ModelDetails* details = Details();
    ASSERT_NE(details, nullptr);
    auto* parts = details->findChild<QTableWidget*>(QStringLiteral("tblParts"));
    parts->setFocus();
    parts->selectRow(1);
    ASSERT_NE(preview, nullptr);
    ASSERT_FALSE(preview->shown.empty());
    const PreviewRequest& last = preview->shown.back();
    ASSERT_NE(last.model, nullptr);
    ASSERT_EQ(last.model->parts.size(), 1U);
    EXPECT_EQ(last.model->parts[0].name, "Body");
    EXPECT_EQ(last.model->partCount, 1);
    EXPECT_EQ(last.title, "barrel.smf - Body");
    // The loaded model keeps its parts.
    EXPECT_EQ(window->State().loadedModel->parts.size(), 2U);

    // The arrow key moves the pick like any table's.
    QTest::keyClick(parts, Qt::Key_Up);
    EXPECT_EQ(preview->shown.back().model->parts[0].name, "Lid");
}

TEST_F(ModelDetailsTest, ALargeModelIsCheckedInTheBackgroundWhileTheWindowStaysAtHand) {
    const std::string path = LargeModel();
    OpenIn(QStringLiteral("cmdFormat_0"), path);
    std::optional<QString> caption, busy, problems;
    int partRows = -1;
    std::size_t previewsBefore = 0;
    HeldJobs jobs(*window, HeldJobs::At::FirstProgress, [&] {
        ModelDetails* details = Details();
        ASSERT_NE(details, nullptr);
        EXPECT_TRUE(details->Checking());
        busy = Label(QStringLiteral("lblBusy"))->text();
        problems = details->findChild<QLabel*>(QStringLiteral("lblProblems"))->text();
        auto* parts = details->findChild<QTableWidget*>(QStringLiteral("tblParts"));
        partRows = parts->rowCount();
        // The parts can be picked while the check runs: the second shows alone in the Preview.
        EXPECT_TRUE(parts->isEnabled());
        previewsBefore = preview != nullptr ? preview->shown.size() : 0;
        parts->selectRow(1);
        ASSERT_NE(preview, nullptr);
        ASSERT_GT(preview->shown.size(), previewsBefore);
        caption = QString::fromStdString(preview->shown.back().title);
    });
    window->UseJobs(jobs);
    Trigger(QStringLiteral("menuDetails"));

    EXPECT_EQ(jobs.Held(), 1);
    EXPECT_GT(jobs.HeldDone(), 0U);
    EXPECT_LT(jobs.HeldDone(), jobs.HeldTotal());
    EXPECT_EQ(busy, QStringLiteral("Checking..."));
    EXPECT_EQ(problems, QStringLiteral("P&roblems: checking..."));
    EXPECT_EQ(partRows, 2);
    EXPECT_EQ(caption, QStringLiteral("large.smf - Small"));
    ModelDetails* details = Details();
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(details->Checking());
    EXPECT_EQ(details->findChild<QLabel*>(QStringLiteral("lblProblems"))->text().toStdString(),
              "P&roblems: " + Verdict(CheckModelFile(path)));
    EXPECT_EQ(window->findChild<QStatusBar*>(QStringLiteral("statusBusy")), nullptr);

    // Asked for again, the window shows what it found without checking the same model twice.
    Trigger(QStringLiteral("menuDetails"));
    EXPECT_EQ(jobs.Held(), 1);
    EXPECT_EQ(Details(), details);
}

// A Cancel while the check is on its way, and one that comes after its last look at the stop:
// both leave the problems unknown, and the parts as they are.
class ModelDetailsCancelTest : public ModelDetailsTest, public ::testing::WithParamInterface<HeldJobs::At> {};

TEST_P(ModelDetailsCancelTest, CancelLeavesTheProblemsUnknown) {
    OpenIn(QStringLiteral("cmdFormat_0"), LargeModel());
    HeldJobs jobs(*window, GetParam(), [this] {
        auto* cancel = window->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    window->UseJobs(jobs);
    Trigger(QStringLiteral("menuDetails"));

    EXPECT_EQ(jobs.Held(), 1);
    ModelDetails* details = Details();
    ASSERT_NE(details, nullptr);
    EXPECT_FALSE(details->Checking());
    EXPECT_EQ(details->findChild<QLabel*>(QStringLiteral("lblProblems"))->text(),
              QStringLiteral("P&roblems: not known, the check was cancelled"));
    EXPECT_EQ(details->findChild<QTableWidget*>(QStringLiteral("tblProblems"))->rowCount(), 0);
    EXPECT_EQ(details->findChild<QTableWidget*>(QStringLiteral("tblParts"))->rowCount(), 2);
    EXPECT_TRUE(TakeMessages().empty()) << "a cancel says nothing";

    // Asked for again, the check runs anew.
    Trigger(QStringLiteral("menuDetails"));
    EXPECT_EQ(jobs.Held(), 2);
}

INSTANTIATE_TEST_SUITE_P(When, ModelDetailsCancelTest,
                         ::testing::Values(HeldJobs::At::FirstProgress, HeldJobs::At::End),
                         [](const ::testing::TestParamInfo<HeldJobs::At>& each) {
                             return each.param == HeldJobs::At::End ? std::string("AfterTheLastCheck")
                                                                    : std::string("WhileChecking");
                         });

TEST_F(ModelDetailsTest, RemembersItsPlace) {
    Trigger(QStringLiteral("menuDetails"));
    ModelDetails* details = Details();
    ASSERT_NE(details, nullptr);
    details->resize(700, 500);
    details->move(40, 60);
    details->close();
    Restart();
    Trigger(QStringLiteral("menuDetails"));
    details = Details();
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(details->size(), QSize(700, 500));
}

} // namespace
} // namespace quorvel::test
