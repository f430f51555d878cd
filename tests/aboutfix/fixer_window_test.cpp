// The "SMF Funky File Fixer" window, driven by its controls.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

#include "fixer/fixer_window.h"
#include "tests/aboutfix/widget_lookup.h"
#include "tests/support/access_check.h"
#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// The title's 18 points in a window of 8.25: larger than the system font by as much.
double TitlePoints() {
    // A system font of 8.25 points gives 18, and one of 11 points gives 11 * 18 / 8.25 = 24. The
    // font must be sized in points, since Qt reports -1 for one sized in pixels.
    return QApplication::font().pointSizeF() * 18 / 8.25;
}

// Each test starts with a shown window wired to a scripted chooser and a recording prompter, so no
// real dialog stops the run. Open takes its reply from chooser.answers, and what the window tells
// the user is read from prompter.shown.
class FixerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = new FixerWindow(chooser, prompter);
        window->show();
    }

    void TearDown() override {
        // The pointer is null if the window was already closed and destroyed, and deleting null
        // does nothing, so a test may end with or without a window.
        delete window.data();
        // The scripted dialog moves the current folder into the temporary one, as the real one does.
        fs::current_path(startFolder);
    }

    QLabel* Label1() const { return Find<QLabel>(window, "Label1"); }
    QProgressBar* ProgressBar1() const { return Find<QProgressBar>(window, "ProgressBar1"); }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(window, button), Qt::LeftButton); }

    // Opens a file of these bytes through the window's "Open".
    std::string OpenFile(const std::string& name, const std::string& bytes) {
        const std::string path = folder / name;
        WriteBytes(path, bytes);
        // The answer has to be queued before the click, because the window asks for it while the
        // click is handled. An answer with a path chooses that file, and an empty one stands for
        // cancel.
        chooser.answers.push_back({path});
        Click("Command1");
        return path;
    }

    // Taken while the fixture is built, before an Open can move the current folder. TearDown goes
    // back to it before the members are destroyed, so the temporary folder is not the current one
    // when it goes; Windows refuses to remove a current folder.
    const fs::path startFolder = fs::current_path();
    TempDir folder;
    RecordingPrompter prompter;
    ScriptedFileChooser chooser;
    // TearDown deletes the window while the chooser and prompter handed to it in SetUp still
    // exist.
    QPointer<FixerWindow> window;
};

TEST_F(FixerWindowTest, StartsAsDesigned) {
    EXPECT_EQ(window->objectName(), "formFix");
    EXPECT_EQ(window->windowTitle(), "SMF Funky File Fixer");
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->size(), QSize(window->Twips().Px(4335), window->Twips().Px(1605)));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    EXPECT_EQ(Label1()->text(), "");
    EXPECT_DOUBLE_EQ(Label1()->font().pointSizeF(), TitlePoints());
    EXPECT_NE(Label1()->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(ProgressBar1()->minimum(), 0);
    EXPECT_EQ(ProgressBar1()->maximum(), 100);
    EXPECT_EQ(ProgressBar1()->value(), 0);

    const std::pair<const char*, const char*> buttons[] = {
        {"Command1", "Open"}, {"Command2", "Save"}, {"Command3", "Cancel"}};
    for (const auto& [name, text] : buttons) {
        const QPushButton* button = Find<QPushButton>(window, name);
        EXPECT_EQ(button->text(), text) << name;
        // A button narrower than its size hint would cut its caption, which can happen when a
        // fixed layout meets a wide system font.
        EXPECT_GE(button->width(), button->sizeHint().width()) << name;
    }
}

TEST_F(FixerWindowTest, OpenShowsTheFileTitleAndAsksForSmfFiles) {
    OpenFile("arm.smf", "x\n");
    EXPECT_EQ(Label1()->text(), "arm.smf");
    EXPECT_DOUBLE_EQ(Label1()->font().pointSizeF(), TitlePoints());
    ASSERT_EQ(chooser.asked.size(), 1u);
    EXPECT_EQ(chooser.asked[0].title, "Open");
    EXPECT_EQ(chooser.asked[0].filter, "SMF Files (*.smf)");
}

TEST_F(FixerWindowTest, AfterOpenTheFocusIsOnSaveAndEnterRunsIt) {
    const std::string path = OpenFile("arm.smf", "a\nb\n");
    auto* save = Find<QPushButton>(window, "Command2");
    EXPECT_TRUE(save->isDefault());
    EXPECT_EQ(window->focusWidget(), save);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->focusWidget(), Qt::Key_Return);
    // Waiting for the message means the test does not rely on the save ending within the key
    // event. The file is read after that, when the conversion has been reported.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !prompter.shown.empty(); }));
    EXPECT_EQ(ReadBytes(path), "a\r\nb\r\n");
}

TEST_F(FixerWindowTest, EveryControlHasANameAndTheTitleReadsWhole) {
    ExpectEveryControlNamed(window);
    EXPECT_EQ(AccessibleName(Label1()), "No file chosen");
    EXPECT_EQ(AccessibleName(ProgressBar1()), "Lines converted");
    const std::string name(120, 'w');
    OpenFile(name + ".smf", "x\n");
    // The label may show a shortened title for a name this long, but a screen reader must still
    // get the whole of it.
    EXPECT_EQ(AccessibleName(Label1()), QString::fromStdString(name + ".smf"));
}

TEST_F(FixerWindowTest, ALongerTitleIsSetSmallerToFitWhole) {
    OpenFile("NewRobotArm.smf", "x\n");
    const QLabel* label = Label1();
    // The text is compared whole, so the title has to fit by a smaller font and not by losing
    // letters.
    EXPECT_EQ(label->text(), "NewRobotArm.smf");
    EXPECT_LT(label->font().pointSizeF(), TitlePoints());
    EXPECT_LE(label->sizeHint().width(), label->width());
}

TEST_F(FixerWindowTest, AVeryLongTitleIsShortenedInTheMiddle) {
    const std::string name(120, 'w');
    const std::string path = OpenFile(name + ".smf", "x\n");
    const QLabel* label = Label1();
    EXPECT_LE(label->sizeHint().width(), label->width());
    // The full title has 124 characters, 120 letters and the ending. Together with the checks of
    // both ends below, this shows that the cut is in the middle, and the tool tip keeps the full
    // path.
    EXPECT_LT(label->text().size(), 120);
    EXPECT_TRUE(label->text().startsWith("www")) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith(".smf")) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), QString::fromStdString(path));
}

TEST_F(FixerWindowTest, ACancelledOpenKeepsTheEarlierChoice) {
    const std::string first = OpenFile("first.smf", "a\nb\n");
    chooser.answers.push_back({}); // cancel
    Click("Command1");
    EXPECT_EQ(Label1()->text(), "first.smf");

    Click("Command2");
    // The label alone could be right while the path was lost; the converted bytes show that Save
    // still works on the first file.
    EXPECT_EQ(ReadBytes(first), "a\r\nb\r\n");
}

TEST_F(FixerWindowTest, SaveWithoutAFileRefusesAndStaysOpen) {
    chooser.answers.push_back({}); // an Open cancelled before any file was chosen
    Click("Command1");
    EXPECT_EQ(Label1()->text(), "");

    Click("Command2");
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0], (Message{"No file selected", "File Not Saved", MessageIcon::Exclamation}));
    // Pending deletions are carried out first, so a window that had wrongly closed would be null
    // in the next check.
    DeleteClosedWindows();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FixerWindowTest, CancelClosesWithoutWriting) {
    const std::string path = OpenFile("keep.smf", "a\nb\n");
    Click("Command3");
    EXPECT_FALSE(window->isVisible());
    DeleteClosedWindows();
    EXPECT_FALSE(window);
    EXPECT_EQ(ReadBytes(path), "a\nb\n");
    EXPECT_TRUE(prompter.shown.empty());
}

// The conversion runs as a job: while it runs the buttons rest and the window will not close;
// a fault the work throws is told under "File Not Saved" and keeps the window and the file.
class LookingJobs final : public JobRunner {
public:
    explicit LookingJobs(std::function<void()> meanwhile, bool throws = false)
        : m_meanwhile(std::move(meanwhile)), m_throws(throws) {}
    // Looks first, then works: the callback runs while the window is waiting for its job, and the
    // conversion or the fault follows inside RunCatching.
    JobEnd Run(const JobPlan& plan, const BusyWork& work) override {
        // Kept so that the test can check, after the click, that the window asked for a background
        // job.
        background = plan.background;
        m_meanwhile();
        return RunCatching(
            [&](std::stop_token stop, const ProgressTeller& tell) {
                // Thrown in place of the work and inside RunCatching, so it takes the path of a
                // fault from the conversion itself. Nothing has been written by then, which is why
                // the file must keep its bytes.
                if (m_throws)
                    throw std::bad_alloc();
                work(std::move(stop), tell);
            },
            {}, [](std::uint64_t, std::uint64_t) {});
    }
    bool background = false;

private:
    std::function<void()> m_meanwhile;
    bool m_throws;
};

TEST_F(FixerWindowTest, WhileTheConversionRunsTheButtonsRestAndTheWindowStays) {
    const std::string path = OpenFile("model.smf", "a\nb\n");
    std::vector<bool> enabled;
    bool closed = true;
    LookingJobs jobs([&] {
        for (const char* button : {"Command1", "Command2", "Command3"})
            enabled.push_back(Find<QPushButton>(window, button)->isEnabled());
        // close() returns false when the window refuses, and that is the answer wanted here.
        closed = window->close();
    });
    // The runner must be in place before Save is clicked, as that click starts the job.
    window->UseJobs(jobs);
    Click("Command2");
    EXPECT_TRUE(jobs.background);
    EXPECT_EQ(enabled, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(closed) << "a window closed under its conversion";
    EXPECT_EQ(ReadBytes(path), "a\r\nb\r\n");
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].title, "Done");
}

// A close asked for meanwhile waits for the fault to be told, and then the window goes.
TEST_F(FixerWindowTest, AFaultThrownInTheConversionIsToldAndKeepsTheFile) {
    // The order matters: the round without a close leaves the window open for the next one, while
    // the round with a close ends with no window.
    for (const bool closeAsked : {false, true}) {
        const std::string path = OpenFile("model.smf", "a\nb\n");
        LookingJobs jobs(
            [&] {
                if (closeAsked)
                    window->close();
            },
            true);
        // The runner lives for one round, so each round hands over its own before clicking Save.
        window->UseJobs(jobs);
        Click("Command2");
        ASSERT_EQ(prompter.shown.size(), 1u);
        EXPECT_EQ(prompter.shown[0],
                  (Message{"Not enough memory\r\n" + path, "File Not Saved", MessageIcon::Exclamation}));
        EXPECT_EQ(ReadBytes(path), "a\nb\n");
        DeleteClosedWindows();
        if (closeAsked) {
            EXPECT_FALSE(window) << "a close asked for during the conversion was forgotten";
            // The window is gone, so the checks below, which look into it, must be skipped.
            continue;
        }
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        for (const char* button : {"Command1", "Command2", "Command3"})
            EXPECT_TRUE(Find<QPushButton>(window, button)->isEnabled()) << button;
        // Cleared so that the next round counts its own message alone and still finds exactly one.
        prompter.shown.clear();
    }
}

// A file's bytes before and after Save. MixedEnds shows the rules: the whole line end after a is
// kept, the bare line feed after b gains a carriage return, and c, which has no end, is given one.
// The bar counts the two line feeds of the input, not the one added.
struct Conversion {
    const char* name;
    std::string before;
    std::string after;
    int lineFeeds; // the progress bar's full count
};

void PrintTo(const Conversion& conversion, std::ostream* out) {
    *out << conversion.name;
}

// Lines(2, "\n") gives "v 0\nv 1\n". Called with the same count and another end, it gives the
// matching text for after the conversion.
std::string Lines(int count, const char* end) {
    std::string text;
    for (int line = 0; line < count; ++line)
        text += "v " + std::to_string(line) + end;
    return text;
}

// WithParamInterface adds the parameter to a fixture that is already a Test; TestWithParam would
// bring in Test a second time.
class FixerWindowSave : public FixerWindowTest, public ::testing::WithParamInterface<Conversion> {};

TEST_P(FixerWindowSave, ConvertsTheFileCountsItsLineFeedsAndCloses) {
    const Conversion& conversion = GetParam();
    const std::string path = OpenFile("model.smf", conversion.before);

    Click("Command2");

    EXPECT_EQ(ReadBytes(path), conversion.after);
    // The window has closed by now but is not yet destroyed, so its bar can still be read. These
    // checks must stay before DeleteClosedWindows.
    EXPECT_EQ(ProgressBar1()->maximum(), conversion.lineFeeds);
    EXPECT_EQ(ProgressBar1()->value(), conversion.lineFeeds);
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0], (Message{"File Saved", "Done", MessageIcon::Information}));
    EXPECT_FALSE(window->isVisible());
    DeleteClosedWindows();
    EXPECT_FALSE(window);
    // The single name shows that the save left no temporary or backup file beside the model.
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"model.smf"});
}

// A file without line feeds counts none; its bar is shown full once it is saved.
INSTANTIATE_TEST_SUITE_P(Files, FixerWindowSave,
                         ::testing::Values(Conversion{"BareLineFeeds", "a\nb\n", "a\r\nb\r\n", 2},
                                           Conversion{"MixedEnds", "a\r\nb\nc", "a\r\nb\r\nc\r\n", 2},
                                           Conversion{"LoneCarriageReturnStays", "a\rb\n", "a\rb\r\n", 1},
                                           Conversion{"AlreadyConverted", "a\r\nb\r\n", "a\r\nb\r\n", 2},
                                           Conversion{"FortyLines", Lines(40, "\n"), Lines(40, "\r\n"), 40},
                                           Conversion{"ManyLines", Lines(200000, "\n"), Lines(200000, "\r\n"),
                                                      200000},
                                           Conversion{"NoLineFeed", "abc", "abc\r\n", 1}),
                         [](const ::testing::TestParamInfo<Conversion>& each) { return each.param.name; });

// After "Open" the file is made unreadable or unwritable in some way; "Save" must then refuse,
// keep the window and lose nothing.
class FixerWindowFault : public FixerWindowTest {
protected:
    // The file must have been opened as model.smf, since the label is compared with that name. A
    // failed ASSERT leaves this helper but not the test that called it, so the caller's own checks
    // still run.
    void ExpectRefusedAndKept(const std::string& path) {
        ASSERT_EQ(prompter.shown.size(), 1u);
        const Message& shown = prompter.shown[0];
        EXPECT_EQ(shown.title, "File Not Saved");
        EXPECT_EQ(shown.icon, MessageIcon::Exclamation);
        // The message must name the file and, by the next check, say something more than the path.
        EXPECT_NE(shown.text.find(path), std::string::npos) << shown.text;
        EXPECT_NE(shown.text, path) << "the message gives no reason";
        DeleteClosedWindows();
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(Label1()->text(), "model.smf");
        EXPECT_EQ(ProgressBar1()->value(), 0);
        for (const char* button : {"Command1", "Command2", "Command3"})
            EXPECT_TRUE(Find<QPushButton>(window, button)->isEnabled()) << button;
    }
};

TEST_F(FixerWindowFault, AFileReplacedByAFolder) {
    const std::string path = OpenFile("model.smf", "a\nb\n");
    // The change comes after Open, so the window still holds a path that was a file when it was
    // chosen.
    fs::remove(path);
    fs::create_directory(path);
    // Gives the folder something to lose: a save that put a file in its place would take this
    // away.
    WriteBytes(path + "/inside.txt", "kept\n");

    Click("Command2");

    ExpectRefusedAndKept(path);
    EXPECT_EQ(ReadBytes(path + "/inside.txt"), "kept\n");
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"model.smf"});
}

#ifndef _WIN32 // the memory limit is set on a child made by fork
// The conversion streams, so a file larger than the memory left is fixed all the same.
TEST_F(FixerWindowFault, AFileLargerThanTheMemoryLeftIsFixed) {
    if (kSanitizerReservesMemory)
        GTEST_SKIP() << kNoLimitUnderSanitizer;
    const std::string path = OpenFile("model.smf", "");
    // 128 MiB against the 64 MiB allowed to the child, so a conversion that held the whole file in
    // memory could not succeed.
    constexpr std::uintmax_t kSize = std::uintmax_t{128} << 20;
    WriteSparseFile(path, "a\nb\n", kSize);

    // The child works on its own copy of the window and prompter, so nothing it does to them is
    // seen here. What comes back is the returned text and the file on disk, and the checks below
    // use just those.
    const ChildEnd child = RunWithAddressSpace(std::size_t{64} << 20, [&] {
        // The conversion runs off the window's thread while the window takes events. A forked
        // child has none of the threads Qt draws with in its parent: a paint would wait for them
        // for ever, so the child's window paints nothing.
        window->setUpdatesEnabled(false);
        Click("Command2");
        std::string said;
        for (const Message& message : prompter.shown)
            said += message.title + ": " + message.text + "\n";
        DeleteClosedWindows();
        // A window counts as closed whether it has been destroyed or is merely hidden.
        if (!window || !window->isVisible())
            return said + "closed";
        return said + "open";
    });

    // Zero means that no signal ended the child, so a crash is not taken for a wrong answer.
    EXPECT_EQ(child.signal, 0);
    EXPECT_EQ(child.said, "Done: File Saved\nclosed");
    // The two line feeds gain a carriage return each, and the rest of the file, which has no line
    // end, is given both characters: 2 + 2 = 4 bytes more.
    EXPECT_EQ(fs::file_size(path), kSize + 4);
    EXPECT_EQ(folder.Files(), std::vector<std::string>{"model.smf"});
}
#endif

TEST_F(FixerWindowFault, AFolderRemovedAfterOpen) {
    const fs::path inner = folder.path() / "gone";
    fs::create_directory(inner);
    // The path is built here because OpenFile writes straight into the temporary folder, and this
    // test needs a folder below it that can be removed.
    const std::string path = (inner / "model.smf").string();
    WriteBytes(path, "a\nb\n");
    chooser.answers.push_back({path});
    Click("Command1");
    // The scripted dialog has moved the current folder into the one about to go, and Windows would
    // refuse to remove it from there.
    fs::current_path(startFolder);
    fs::remove_all(inner);

    Click("Command2");

    ExpectRefusedAndKept(path);
    // Save must not bring the folder back in order to have somewhere to write.
    EXPECT_FALSE(fs::exists(inner));
}

#ifdef __linux__
// Makes a folder refuse new entries. Permissions do that for a user; root passes them, so
// the folder is also made immutable where the file system allows it. Undone on destruction.
class LockedFolder {
public:
    explicit LockedFolder(const fs::path& path) : m_path(path) {
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_exec);
        // Tries the folder instead of asking for the user id, so the immutable flag is used just
        // when the permissions had no effect.
        if (!Accepts())
            return;
        const int handle = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        // The present flags are read first and one bit is added, so the folder's other flags are
        // written back as they were.
        if (handle >= 0 && ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            // Set when the flag was really applied, so that the destructor does not try to clear
            // it otherwise.
            m_immutable = ioctl(handle, FS_IOC_SETFLAGS, &flags) == 0;
        }
        if (handle >= 0)
            close(handle);
    }

    ~LockedFolder() {
        // The flag has to go before the permissions are restored, since Linux refuses to change
        // the mode of an immutable folder. Both must be undone before the fixture removes its
        // temporary folder.
        if (m_immutable) {
            const int handle = open(m_path.c_str(), O_RDONLY | O_DIRECTORY);
            int flags = 0;
            if (handle >= 0 && ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0) {
                flags &= ~FS_IMMUTABLE_FL;
                ioctl(handle, FS_IOC_SETFLAGS, &flags);
            }
            if (handle >= 0)
                close(handle);
        }
        fs::permissions(m_path, fs::perms::owner_all);
    }

    // A copy would unlock the folder when it was destroyed, while the first object still counted
    // on the lock.
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    // Whether a new file can still be made in the folder.
    bool Accepts() const {
        const fs::path probe = m_path / "probe";
        // O_EXCL makes the call fail if the name is already there, so success means that a new
        // entry was made.
        const int handle = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (handle < 0)
            return false;
        close(handle);
        // The probe is taken away again, as the test later expects model.smf to be the one name in
        // the folder.
        unlink(probe.c_str());
        return true;
    }

private:
    fs::path m_path;
    bool m_immutable = false;
};

TEST_F(FixerWindowFault, AFileInAFolderThatTakesNoWrites) {
    const fs::path inner = folder.path() / "locked";
    fs::create_directory(inner);
    const std::string path = (inner / "model.smf").string();
    WriteBytes(path, "a\nb\n");
    chooser.answers.push_back({path});
    Click("Command1");

    // Locked after the file is written and opened, so that both go as usual. As a local object it
    // is destroyed, and the folder unlocked, before TearDown.
    LockedFolder lock(inner);
    // Root on a file system without the immutable flag can still write here; the refusal cannot be
    // tested then, so the test is skipped and not failed.
    if (lock.Accepts())
        GTEST_SKIP() << "this file system lets the folder be written all the same";

    Click("Command2");

    ExpectRefusedAndKept(path);
    EXPECT_EQ(ReadBytes(path), "a\nb\n");
    // Lists the inner folder itself to show that the refused save left nothing behind. One name is
    // expected, so the unspecified order of the iterator does not matter.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(inner))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"model.smf"});
}
#endif

} // namespace
} // namespace quorvel::test
