#ifndef _WIN32

#include "io/file_system.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::file_system {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::error_code LastError() {
    return {errno, std::generic_category()};
}

int Descriptor(const File& file) {
    return static_cast<int>(file.Handle());
}

File Open(const std::filesystem::path& path, int flags, std::error_code& ec) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    ec = fd < 0 ? LastError() : std::error_code();
    return File(fd);
}

// Writes all of bytes at offset, or at the file's end for a negative offset.
std::error_code WriteAll(int fd, std::string_view bytes, off_t offset) {
    while (!bytes.empty()) {
        const ssize_t done = offset < 0 ? ::write(fd, bytes.data(), bytes.size())
                                        : ::pwrite(fd, bytes.data(), bytes.size(), offset);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            return LastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(done));
        if (offset >= 0)
            offset += done;
    }
    return {};
}

std::int64_t Nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStamp StampFrom(const struct stat& status) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(status.st_dev);
    stamp.file = static_cast<std::uint64_t>(status.st_ino);
    stamp.size = static_cast<std::uint64_t>(status.st_size);
#ifdef __APPLE__
    stamp.modified = Nanoseconds(status.st_mtimespec);
    stamp.changed = Nanoseconds(status.st_ctimespec);
#else
    stamp.modified = Nanoseconds(status.st_mtim);
    stamp.changed = Nanoseconds(status.st_ctim);
#endif
    return stamp;
}

} // namespace

void File::Close() {
    if (IsOpen())
        ::close(Descriptor(*this));
    m_handle = kClosed;
}

FileFacts Inspect(const std::filesystem::path& path, std::error_code& ec) {
    ec.clear();
    FileFacts facts;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT)
            ec = LastError();
        return facts;
    }
    facts.type = S_ISREG(status.st_mode)   ? FileType::Regular
                 : S_ISDIR(status.st_mode) ? FileType::Folder
                                           : FileType::Other;
    // The effective ids decide, as they do when the file is opened.
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        facts.writeFault = std::make_error_code(std::errc::permission_denied);
    else if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        facts.writeFault = LastError();
    facts.linkCount = status.st_nlink;
    facts.owner = status.st_uid;
    facts.group = status.st_gid;
    facts.mode = status.st_mode & 07777;
    return facts;
}

File CreateNew(const std::filesystem::path& path, std::error_code& ec) {
    return Open(path, O_RDWR | O_CREAT | O_EXCL, ec);
}

File OpenExisting(const std::filesystem::path& path, std::error_code& ec) {
    return Open(path, O_WRONLY, ec);
}

File OpenRegularForReading(const std::filesystem::path& path, std::error_code& ec) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer that may never come.
    File file = Open(path, O_RDONLY | O_NONBLOCK, ec);
    if (ec)
        return file;
    struct stat status {};
    if (::fstat(Descriptor(file), &status) != 0) {
        ec = LastError();
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        ec = std::make_error_code(std::errc::not_supported);
        return {};
    }
    return file;
}

std::error_code Write(const File& file, std::string_view bytes) {
    return WriteAll(Descriptor(file), bytes, -1);
}

void WriteBehind(const File& file, std::uint64_t offset, std::uint64_t count, std::uint64_t lag) {
#ifdef __linux__
    const int fd = Descriptor(file);
    ::sync_file_range(fd, static_cast<off_t>(offset), static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
    if (offset >= lag) {
        ::sync_file_range(fd, static_cast<off_t>(offset - lag), static_cast<off_t>(count),
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    }
#else
    (void)file;
    (void)offset;
    (void)count;
    (void)lag;
#endif
}

bool GiveOwner(const File& file, const FileFacts& facts) {
    struct stat status {};
    if (::fstat(Descriptor(file), &status) != 0)
        return false;
    if (status.st_uid == facts.owner && status.st_gid == facts.group)
        return true;
    return ::fchown(Descriptor(file), facts.owner, facts.group) == 0;
}

std::error_code GiveMode(const File& file, const FileFacts& facts) {
    return ::fchmod(Descriptor(file), facts.mode) == 0 ? std::error_code() : LastError();
}

std::error_code CopyContent(const File& from, const File& to) {
    // Room for the new content first, so that a full disk leaves the old content whole. A file
    // system that cannot reserve room is written all the same.
    struct stat status {};
    if (::fstat(Descriptor(from), &status) != 0)
        return LastError();
#ifdef __linux__
    if (::fallocate(Descriptor(to), FALLOC_FL_KEEP_SIZE, 0, status.st_size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT))
        return LastError();
#endif

    std::vector<char> buffer(std::size_t{1} << 16);
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(Descriptor(from), buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return LastError();
        if (got == 0)
            break;
        if (const std::error_code ec =
                WriteAll(Descriptor(to), {buffer.data(), static_cast<std::size_t>(got)}, offset))
            return ec;
        offset += got;
    }
    if (::ftruncate(Descriptor(to), offset) != 0)
        return LastError();
    return Flush(to);
}

std::error_code Flush(const File& file) {
    return ::fsync(Descriptor(file)) == 0 ? std::error_code() : LastError();
}

std::error_code Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        return LastError();
    // The new name is only on disk once the folder is; a folder we may not open cannot be
    // flushed, and some file systems cannot flush a folder at all (EINVAL).
    const std::filesystem::path folder = to.has_parent_path() ? to.parent_path() : ".";
    std::error_code ec;
    const File directory = Open(folder, O_RDONLY | O_DIRECTORY, ec);
    if (ec || ::fsync(Descriptor(directory)) == 0 || errno == EINVAL)
        return {};
    return LastError();
}

std::size_t ReadAt(const File& file, std::uint64_t offset, char* target, std::size_t count,
                   std::error_code& ec) {
    ec.clear();
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(Descriptor(file), target + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            ec = LastError();
            return 0;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

FileStamp StampOf(const File& file, std::error_code& ec) {
    struct stat status {};
    if (::fstat(Descriptor(file), &status) != 0) {
        ec = LastError();
        return {};
    }
    ec.clear();
    return StampFrom(status);
}

FileStamp StampOf(const std::filesystem::path& path, std::error_code& ec) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        ec = LastError();
        return {};
    }
    ec.clear();
    return StampFrom(status);
}

void LockForWriting(const File& file) {
    // The wait can be long, in a system call that no runtime looks into. Meanwhile the stop
    // signals go to the other threads, the signal watcher among them: ThreadSanitizer holds a
    // handler back until its thread's next library call, which for this thread would come only
    // once the lock is had.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : kStopSignals)
        sigaddset(&stops, signal);
    sigset_t before;
    const bool masked = ::pthread_sigmask(SIG_BLOCK, &stops, &before) == 0;
    while (::flock(Descriptor(file), LOCK_EX) != 0 && errno == EINTR) {
    }
    if (masked)
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

File LockForReplacing(const std::filesystem::path& path) {
    std::error_code ec;
    File file = Open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, ec);
    if (!ec)
        LockForWriting(file);
    return file;
}

std::string LinkMayNotBeFollowed(const std::filesystem::path& link) {
    struct stat linkStatus {};
    if (::lstat(link.c_str(), &linkStatus) != 0 || !S_ISLNK(linkStatus.st_mode))
        return {};
    const std::filesystem::path folder = link.has_parent_path() ? link.parent_path() : ".";
    struct stat folderStatus {};
    if (::stat(folder.c_str(), &folderStatus) != 0)
        return {};
    const bool shared = (folderStatus.st_mode & S_ISVTX) != 0 && (folderStatus.st_mode & S_IWOTH) != 0;
    if (!shared || linkStatus.st_uid == ::geteuid() || linkStatus.st_uid == folderStatus.st_uid)
        return {};
    return "Symbolic link in a shared folder belongs to another user";
}

File CreateUnnamed(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    // Linking it needs its name under /proc; without /proc the named temporary does.
    if (::access("/proc/self/fd", X_OK) != 0)
        return {};
    std::error_code ec;
    File file = Open(folder.empty() ? std::filesystem::path(".") : folder, O_RDWR | O_TMPFILE, ec);
    return ec ? File() : std::move(file);
#else
    (void)folder;
    return {};
#endif
}

std::error_code LinkUnnamed(const File& file, const std::filesystem::path& path) {
    const std::string name = "/proc/self/fd/" + std::to_string(Descriptor(file));
    if (::linkat(AT_FDCWD, name.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return LastError();
    return {};
}

void MarkTemporary(const File& /*file*/, bool /*hidden*/) {
    // A leading dot hides the named temporary already.
}

namespace {

// The handler only writes the signal's number into a pipe, the one thing it may safely do; the
// watcher thread reads it and does the rest outside the handler.
int g_signalPipe[2] = {-1, -1};

void OnStopSignal(int signal) {
    const int saved = errno;
    const auto number = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &number, 1);
    errno = saved;
}

} // namespace

void CallOnStopSignals(void (*onStop)(int status)) {
    if (g_signalPipe[0] >= 0 || ::pipe(g_signalPipe) != 0)
        return;
    for (const int end : g_signalPipe)
        ::fcntl(end, F_SETFD, FD_CLOEXEC);
    std::thread([onStop] {
        unsigned char number = 0;
        for (;;) {
            // The wait is in poll, which runtimes that hold a signal back until the thread's
            // next library call (ThreadSanitizer) know for a blocking one, so that they let the
            // handler run during it; the read then finds the byte at once.
            pollfd pipe{g_signalPipe[0], POLLIN, 0};
            if (::poll(&pipe, 1, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            const ssize_t got = ::read(g_signalPipe[0], &number, 1);
            if (got == 1)
                onStop(128 + number);
            else if (got == 0 || errno != EINTR)
                return;
        }
    }).detach();
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kStopSignals)
        ::sigaction(signal, &action, nullptr);
}

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace quorvel::file_system

#endif
