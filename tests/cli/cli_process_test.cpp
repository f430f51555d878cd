// quorvel-cli as a process of its own, under limits that a test cannot set on itself.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace quorvel {
namespace {

struct ProcessRun {
    int exit = -1;   // -1 when a signal ended it
    int signal = 0;  // the signal that ended it
    std::string err; // its standard error
};

// Runs quorvel-cli with args, allowed to write files of at most fileLimit bytes.
ProcessRun RunWithFileLimit(const std::vector<std::string>& args, rlim_t fileLimit,
                            const std::string& configFolder) {
    std::array<int, 2> pipe{};
    EXPECT_EQ(::pipe(pipe.data()), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
        ::dup2(pipe[1], STDERR_FILENO);
        ::close(pipe[0]);
        std::vector<char*> argv{const_cast<char*>(QUORVEL_CLI)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(QUORVEL_CLI, argv.data());
        ::_exit(127);
    }
    ::close(pipe[1]);
    ProcessRun run;
    std::array<char, 4096> buffer{};
    for (ssize_t got; (got = ::read(pipe[0], buffer.data(), buffer.size())) > 0;)
        run.err.append(buffer.data(), static_cast<std::size_t>(got));
    ::close(pipe[0]);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    if (WIFEXITED(status))
        run.exit = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        run.signal = WTERMSIG(status);
    return run;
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

} // namespace
} // namespace quorvel
