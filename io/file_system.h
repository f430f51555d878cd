// The few file-system calls that replacing a file needs, declared portably. Each platform
// implements them in a source of its own beside this header (file_system_posix.cpp,
// file_system_win.cpp), so that the rest of the core never includes a system header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace quorvel::file_system {

// An open file of the system, closed when it goes.
class File {
public:
    File() = default;
    explicit File(std::intptr_t handle) : m_handle(handle) {}
    ~File() { Close(); }
    File(File&& other) noexcept : m_handle(std::exchange(other.m_handle, kClosed)) {}
    File& operator=(File&& other) noexcept {
        if (this != &other) {
            Close();
            m_handle = std::exchange(other.m_handle, kClosed);
        }
        return *this;
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return m_handle != kClosed; }
    std::intptr_t Handle() const { return m_handle; }
    void Close();

private:
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t m_handle = kClosed;
};

enum class FileType { None, Regular, Folder, Other };

// What replacing a file must know about it, and what the user set on it.
struct FileFacts {
    FileType type = FileType::None;
    // Why the process may not write the file; none when it may. A file with no write
    // permission at all is read-only for every user, root too, as Windows' read-only
    // attribute is.
    std::error_code writeFault;
    std::uint64_t linkCount = 0;
    // What a replacement keeps: owner, group and permission bits of the system.
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0;
};

// The facts of the file at path, following symlinks; type None when there is none.
FileFacts Inspect(const std::filesystem::path& path, std::error_code& ec);

// A file created at path, which must not exist yet, open for reading and writing.
File CreateNew(const std::filesystem::path& path, std::error_code& ec);

// An existing file opened for writing in place, its content kept until it is written over.
File OpenExisting(const std::filesystem::path& path, std::error_code& ec);

// An existing regular file opened for reading without ever blocking: a FIFO, a device or a
// folder by that name is refused (not_supported) before anything is read from it.
File OpenRegularForReading(const std::filesystem::path& path, std::error_code& ec);

// Up to limit bytes from the file's current place into text; more than limit is file_too_large.
std::error_code ReadUpTo(const File& file, std::string& text, std::size_t limit);

// Writes all the bytes at the file's current end.
std::error_code Write(const File& file, std::string_view bytes);

// Gives the file the owner and group of facts; false when the process may not.
bool GiveOwner(const File& file, const FileFacts& facts);

// Gives the file the permission bits of facts.
std::error_code GiveMode(const File& file, const FileFacts& facts);

// Makes the content of from the whole content of to, and flushes to to disk.
std::error_code CopyContent(const File& from, const File& to);

// Flushes the file's content to disk.
std::error_code Flush(const File& file);

// Renames from over to in one step, and flushes the folder so that the new name lasts.
std::error_code Replace(const std::filesystem::path& from, const std::filesystem::path& to);

// A write past the process's file size limit (ulimit -f) then fails with the system's
// "File too large" instead of ending the program. Called once at start.
void IgnoreFileSizeSignal();

} // namespace quorvel::file_system
