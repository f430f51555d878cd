#ifndef _WIN32

#include "io/file_system.h"

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::file_system {

namespace {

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

std::error_code ReadUpTo(const File& file, std::string& text, std::size_t limit) {
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(Descriptor(file), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return LastError();
        if (got == 0)
            return {};
        if (text.size() + static_cast<std::size_t>(got) > limit)
            return std::make_error_code(std::errc::file_too_large);
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

std::error_code Write(const File& file, std::string_view bytes) {
    return WriteAll(Descriptor(file), bytes, -1);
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
    if (::fallocate(Descriptor(to), FALLOC_FL_KEEP_SIZE, 0, status.st_size) != 0 &&
        (errno == ENOSPC || errno == EDQUOT))
        return LastError();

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

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace quorvel::file_system

#endif
