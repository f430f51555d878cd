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

// What tells one version of a file from another: which file it is, how long it is, and when
// its content and its facts last changed. A file rewritten in place, renamed over, truncated
// or grown has another stamp.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t file = 0; // the inode, or Windows' file index
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds, or Windows' 100-nanosecond ticks
    std::int64_t changed = 0;

    bool operator==(const FileStamp&) const = default;
};

// Up to count bytes at offset; fewer only at the end of the file, none on a fault (ec set).
// Several threads may read through one file at once.
std::size_t ReadAt(const File& file, std::uint64_t offset, char* target, std::size_t count,
                   std::error_code& ec);

// The stamp of an open file, or of the file that path names now (following symlinks).
FileStamp StampOf(const File& file, std::error_code& ec);
FileStamp StampOf(const std::filesystem::path& path, std::error_code& ec);

// Waits until this process holds the advisory lock on the file that others who write it take
// too, so that two saves of one target never write into it at once; the lock goes with the
// file's closing. Some file systems have no locks: the file is then written without one.
void LockForWriting(const File& file);

// Why the symbolic link at link may not be followed for writing, or nothing when it may: in a
// sticky folder that everyone may write (such as /tmp), a link that belongs neither to this
// user nor to the folder's owner may have been put there by someone else to steer the write,
// which is the rule the Linux kernel's protected_symlinks applies to opens.
std::string LinkMayNotBeFollowed(const std::filesystem::path& link);

// The target's advisory lock, held around a rename over it; nothing where an open file would
// keep the rename from replacing it (Windows), or where there is no file yet.
File LockForReplacing(const std::filesystem::path& path);

// An unnamed file in folder, open for reading and writing, that no name ever shows until
// LinkUnnamed gives it one; not open (and no fault) where the system has no such files.
File CreateUnnamed(const std::filesystem::path& folder);

// Gives the unnamed file the name path, which must not exist yet.
std::error_code LinkUnnamed(const File& file, const std::filesystem::path& path);

// Hides a temporary from folder listings, or shows it again before it takes its final name,
// where the system has such a mark (Windows).
void MarkTemporary(const File& file, bool hidden);

// The facts of the file at path, following symlinks; type None when there is none.
FileFacts Inspect(const std::filesystem::path& path, std::error_code& ec);

// A file created at path, which must not exist yet, open for reading and writing.
File CreateNew(const std::filesystem::path& path, std::error_code& ec);

// An existing file opened for writing in place, its content kept until it is written over.
File OpenExisting(const std::filesystem::path& path, std::error_code& ec);

// An existing regular file opened for reading without ever blocking: a FIFO, a device or a
// folder by that name is refused (not_supported) before anything is read from it.
File OpenRegularForReading(const std::filesystem::path& path, std::error_code& ec);

// Writes all the bytes at the file's current end.
std::error_code Write(const File& file, std::string_view bytes);

// Has the system start putting bytes [offset, offset + count) of the file on disk now, rather
// than once its memory for unwritten data runs full, and waits until the `count` bytes that
// start `lag` bytes before offset are there: a long save then holds a bounded amount
// unwritten, the disk works while the text is made, and the last Flush has little left to do.
// A hint: faults are ignored, and where the system has no such call (all but Linux) it does
// nothing.
void WriteBehind(const File& file, std::uint64_t offset, std::uint64_t count, std::uint64_t lag);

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

// Has onStop called on a thread of its own, with the exit status that the shells give (128 and
// the signal's number), when SIGINT, SIGTERM or SIGHUP arrives (Ctrl+C, Ctrl+Break or a closed
// console on Windows). Called once at start.
void CallOnStopSignals(void (*onStop)(int status));

// A write past the process's file size limit (ulimit -f) then fails with the system's
// "File too large" instead of ending the program. Called once at start.
void IgnoreFileSizeSignal();

#ifdef _WIN32
// Windows' error codes, told in the system's own words as UTF-8.
const std::error_category& WindowsErrors();

// Each unit of text turned into its capital by the system's own table (the one names are
// compared by), in place; false, and text as it was, when the system gives none.
bool SystemCapitals(std::u16string& text);
#endif

} // namespace quorvel::file_system
