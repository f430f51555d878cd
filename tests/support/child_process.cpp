/*
 * Runs a function in a forked child and carries its text back through a pipe. The parent reads
 * until the pipe closes and then waits for the child, in that order: a child with more text than
 * the pipe holds would otherwise block while the parent waited for it. The address-space variant
 * sets its limit inside the child, before the body runs.
 */
#ifndef _WIN32

#include "tests/support/child_process.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::test {

namespace {

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        // Any other error drops the rest, so the parent receives a shorter text.
        if (wrote <= 0)
            return;
        done += static_cast<std::size_t>(wrote);
    }
}

// The address space the process takes now: the first figure of /proc/self/statm, in pages.
std::size_t AddressSpaceInUse() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    if (!(statm >> pages))
        throw std::runtime_error("cannot read /proc/self/statm");
    return pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

ChildEnd RunInChild(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("cannot make a pipe");
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    if (child == 0) {
        close(pipeEnds[0]);
        WriteAll(pipeEnds[1], body());
        close(pipeEnds[1]);
        _exit(0);
    }
    // The parent must give up its own writing end, or read would never report the end of the text.
    close(pipeEnds[1]);
    ChildEnd end;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        end.said.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        end.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    return end;
}

bool SomeoneWaitsForTheLock(std::uint64_t inode) {
    std::ifstream locks("/proc/locks");
    // The colon and the space bound the number, so inode 12 does not match a line with :112 in it.
    const std::string suffix = ":" + std::to_string(inode) + " ";
    for (std::string line; std::getline(locks, line);) {
        if (line.find("->") != std::string::npos && line.find(suffix) != std::string::npos)
            return true;
    }
    return false;
}

ChildEnd RunWithAddressSpace(std::size_t headroom, const std::function<std::string()>& body) {
    return RunInChild([&] {
        // The heap the parent freed but kept mapped would count as in use and yet be there to
        // fill, so that the body could take far more than the headroom: it goes back first.
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        // The current limits are read first so that the hard limit is passed back unchanged.
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = AddressSpaceInUse() + headroom;
        // This failure arrives as the child's text with exit status 0, so the status alone does
        // not reveal it.
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            return std::string("cannot set the address-space limit");
        return body();
    });
}

} // namespace quorvel::test

#endif
