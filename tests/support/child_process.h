// Tests that must not leave their marks on the test process: a child made by fork runs them.
#pragma once

#ifndef _WIN32

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace quorvel::test {

// How a child process ended and what it said.
struct ChildEnd {
    std::string said; // what the body returned
    int status = -1;  // the exit status; -1 when a signal ended the child
    int signal = 0;   // the signal that ended it, else 0
};

// Runs body in a child process and gives back what it returns. The child ends with _exit, so
// nothing it changes or leaves behind (the environment, a resource limit, memory the C library
// keeps to the end of a process) reaches this process or its leak check. An exception that
// leaves body ends the child by SIGABRT, as it would end the program. The child has only the
// thread that forked it: work that hands a task to a pool the parent started (Qt paints a large
// window through one) waits for ever, so a window in the child must not paint.
ChildEnd RunInChild(const std::function<std::string()>& body);

// RunInChild with the child's address space limited to what it takes already plus headroom
// bytes, so that memory runs out on demand. Memory that the process freed before may still be
// taken beyond the headroom: the C library keeps some of it (up to tens of megabytes) for reuse.
ChildEnd RunWithAddressSpace(std::size_t headroom, const std::function<std::string()>& body);

// The signals that stop a save, and the status a shell gives a program they ended.
struct StopSignal {
    int signal;
    int status;
};
inline constexpr StopSignal kStopSignals[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};

// Whether another open file description waits for the flock on the file of this inode: the
// kernel lists waiters in /proc/locks with "->". Always false where there is no /proc/locks.
bool SomeoneWaitsForTheLock(std::uint64_t inode);

// AddressSanitizer and ThreadSanitizer reserve terabytes of address space up front: no limit
// leaves them room.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerReservesMemory = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitizerReservesMemory = true;
#else
inline constexpr bool kSanitizerReservesMemory = false;
#endif
#else
inline constexpr bool kSanitizerReservesMemory = false;
#endif
inline constexpr const char* kNoLimitUnderSanitizer =
    "A sanitizer's reserved memory leaves no room for an address-space limit; the plain build runs this test";

} // namespace quorvel::test

#endif
