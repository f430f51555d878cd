// quorvel-cli as a process of its own, under limits that a test cannot set on itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

struct ProcessRun {
    int exit = -1;   // -1 when a signal ended it
    int signal = 0;  // the signal that ended it
    std::string err; // its standard error
};

// A quorvel-cli started with args, its standard error on a pipe.
struct Started {
    pid_t pid = -1;
    int err = -1; // the pipe's end to read
};

// Starts quorvel-cli with args, allowed to write files of at most fileLimit bytes, its standard
// output going to the file at outPath (none: this process's own).
Started Start(const std::vector<std::string>& args, rlim_t fileLimit, const std::string& configFolder,
              const std::string& outPath = {}) {
    std::array<int, 2> pipe{};
    EXPECT_EQ(::pipe(pipe.data()), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
        ::dup2(pipe[1], STDERR_FILENO);
        ::close(pipe[0]);
        if (!outPath.empty()) {
            const int out = ::open(outPath.c_str(), O_WRONLY);
            ::dup2(out, STDOUT_FILENO);
        }
        std::vector<char*> argv{const_cast<char*>(QUORVEL_CLI)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(QUORVEL_CLI, argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    return Started{child, pipe[0]};
}

// Waits for the end of a started quorvel-cli and tells how it ended.
ProcessRun Finish(const Started& started) {
    ProcessRun run;
    std::array<char, 4096> buffer{};
    for (ssize_t got; (got = ::read(started.err, buffer.data(), buffer.size())) > 0;)
        run.err.append(buffer.data(), static_cast<std::size_t>(got));
    ::close(started.err);
    int status = 0;
    EXPECT_EQ(::waitpid(started.pid, &status, 0), started.pid);
    if (WIFEXITED(status))
        run.exit = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
}

ProcessRun RunWithFileLimit(const std::vector<std::string>& args, rlim_t fileLimit,
                            const std::string& configFolder) {
    return Finish(Start(args, fileLimit, configFolder));
}

TEST(CliProcess, AFileSizeLimitEndsInCannotWriteFileAndLeavesNothingBehind) {
    test::TempDir dir;
    const std::string model = dir / "big.smf";
    test::WriteBytes(model, test::SmfText({{"BIG", 300, 1, 1}}));
    ASSERT_GT(test::ReadBytes(model).size(), 4000U);
    test::WriteBytes(dir / "Newbig.smf", "older copy");

    const ProcessRun run =
        RunWithFileLimit({"format", model, "--out-dir", dir.path().string()}, 2000, dir / "config");
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, model + ": File Not Saved: Cannot write file Newbig.smf: File too large\n");
    EXPECT_EQ(test::ReadBytes(dir / "Newbig.smf"), "older copy");
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Newbig.smf", "big.smf"}));
}

// A full disk behind standard output is a fault, not "done".
TEST(CliProcess, StandardOutputThatCannotBeWrittenEndsInAFault) {
    test::TempDir dir;
    const std::string model = dir / "model.smf";
    test::WriteBytes(model, test::SmfText({{"A", 3, 1, 1}}));
    const ProcessRun run = Finish(Start({"info", model}, RLIM_INFINITY, dir / "config", "/dev/full"));
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, "quorvel-cli: cannot write standard output\n");
}

// A stop signal while a save is under way: the target's lock, held here, keeps the save waiting
// with its new content complete beside the target until the signal comes. The program then
// removes its temporary, leaves the target as it was and ends with the shells' status.
TEST(CliProcess, AStopSignalDuringASaveLeavesTheTargetAsItWas) {
    for (const test::StopSignal& c : test::kStopSignals) {
        test::TempDir dir;
        const std::string model = dir / "model.smf";
        test::WriteBytes(model, test::SmfText({{"A", 3, 1, 1}}));
        const std::string target = dir / "Newmodel.smf";
        test::WriteBytes(target, "older copy");
        const int held = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        struct stat status {};
        ASSERT_EQ(::fstat(held, &status), 0);

        const Started started =
            Start({"format", model, "--out-dir", dir.path().string()}, RLIM_INFINITY, dir / "config");
        int ended = 0;
        bool waiting = false;
        while (!(waiting = test::SomeoneWaitsForTheLock(status.st_ino)) &&
               ::waitpid(started.pid, &ended, WNOHANG) == 0)
            std::this_thread::yield();
        ASSERT_TRUE(waiting) << "the save did not wait for the target's lock";
        ::kill(started.pid, c.signal);
        const ProcessRun run = Finish(started);
        ::close(held);

        EXPECT_EQ(run.signal, 0) << c.signal;
        EXPECT_EQ(run.exit, c.status) << c.signal;
        EXPECT_EQ(run.err, "Save stopped: " + target + " is as it was\n") << c.signal;
        EXPECT_EQ(test::ReadBytes(target), "older copy") << c.signal;
        EXPECT_EQ(dir.Files(), (std::vector<std::string>{"Newmodel.smf", "model.smf"})) << c.signal;
    }
}

} // namespace
} // namespace quorvel
