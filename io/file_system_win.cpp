#ifdef _WIN32

#include "io/file_system.h"

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

namespace quorvel::file_system {

namespace {

// Windows' own texts for its error codes, asked for as UTF-16 and given as UTF-8, never in the
// ANSI code page, whose bytes would show as other characters on a UTF-8 console or in a file.
class WindowsCategory final : public std::error_category {
public:
    const char* name() const noexcept override { return "windows"; }
    std::string message(int code) const override {
        if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
            return "it is open in another program";
        wchar_t* text = nullptr;
        const DWORD length = FormatMessageW(
            FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
            nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
            reinterpret_cast<LPWSTR>(&text), 0, nullptr);
        std::string utf8;
        if (length != 0) {
            const int size =
                WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
            utf8.resize(static_cast<std::size_t>(size));
            WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), utf8.data(), size, nullptr,
                                nullptr);
        }
        LocalFree(text);
        while (!utf8.empty() &&
               (utf8.back() == '\n' || utf8.back() == '\r' || utf8.back() == ' ' || utf8.back() == '.'))
            utf8.pop_back();
        return utf8.empty() ? "Windows error " + std::to_string(code) : utf8;
    }
};

const std::error_category& Windows() {
    static const WindowsCategory category;
    return category;
}

// The system's reason for the last failed call. Where the C library has a word for it, that
// word, so that a reason reads the same on every platform; else Windows' own.
std::error_code LastError() {
    const DWORD code = GetLastError();
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
        return std::make_error_code(std::errc::permission_denied);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return std::make_error_code(std::errc::file_exists);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_WRITE_PROTECT:
        return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_FILENAME_EXCED_RANGE:
        return std::make_error_code(std::errc::filename_too_long);
    case ERROR_DIRECTORY:
        return std::make_error_code(std::errc::not_a_directory);
    default:
        return {static_cast<int>(code), Windows()};
    }
}

HANDLE Native(const File& file) {
    return reinterpret_cast<HANDLE>(file.Handle());
}

File Open(const std::filesystem::path& path, DWORD access, DWORD disposition, std::error_code& ec) {
    // Others may go on reading the file, and may remove or rename it, as on POSIX.
    const HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    ec = handle == INVALID_HANDLE_VALUE ? LastError() : std::error_code();
    return File(reinterpret_cast<std::intptr_t>(handle));
}

// A place in a file, as a call on a handle opened for plain (not overlapped) access takes it.
OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFU);
    at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return at;
}

// Writes all of bytes at offset, or at the file's current place for a negative offset.
std::error_code WriteAll(HANDLE handle, std::string_view bytes, std::int64_t offset) {
    constexpr std::size_t kMostAtOnce = std::size_t{1} << 30; // WriteFile counts in 32 bits
    while (!bytes.empty()) {
        const DWORD count = static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce));
        OVERLAPPED at = At(offset);
        DWORD done = 0;
        if (!WriteFile(handle, bytes.data(), count, &done, offset >= 0 ? &at : nullptr))
            return LastError();
        bytes.remove_prefix(done);
        if (offset >= 0)
            offset += done;
    }
    return {};
}

// The attributes a replacement keeps; read-only is refused before, and the rest (folder,
// reparse point, compressed …) belong to the file system, not to the user.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

} // namespace

void File::Close() {
    if (IsOpen())
        CloseHandle(Native(*this));
    m_handle = kClosed;
}

FileFacts Inspect(const std::filesystem::path& path, std::error_code& ec) {
    ec.clear();
    FileFacts facts;
    // No access asked for: the attributes and the link count can be read even of a file that
    // another program holds open without sharing it.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // No file, or no folder for it: creating it tells which.
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND)
            ec = LastError();
        return facts;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    const DWORD type = GetFileType(handle);
    if (!known)
        ec = LastError();
    CloseHandle(handle);
    if (ec)
        return facts;

    facts.type = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileType::Folder
                 : type == FILE_TYPE_DISK                                ? FileType::Regular
                                                                         : FileType::Other;
    // The read-only attribute holds for every user, an administrator too, and a replace
    // through a rename would be refused by the system anyway.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        facts.writeFault = std::make_error_code(std::errc::permission_denied);
    facts.linkCount = info.nNumberOfLinks;
    facts.mode = info.dwFileAttributes & kKeptAttributes;
    return facts;
}

File CreateNew(const std::filesystem::path& path, std::error_code& ec) {
    // Hidden, as a name that starts with a dot is elsewhere, until it takes the target's place.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    ec = handle == INVALID_HANDLE_VALUE ? LastError() : std::error_code();
    return File(reinterpret_cast<std::intptr_t>(handle));
}

File OpenExisting(const std::filesystem::path& path, std::error_code& ec) {
    return Open(path, GENERIC_WRITE, OPEN_EXISTING, ec);
}

File OpenRegularForReading(const std::filesystem::path& path, std::error_code& ec) {
    File file = Open(path, GENERIC_READ, OPEN_EXISTING, ec);
    if (ec)
        return file;
    // A pipe or a device (CON, NUL, COM1) by that name is not a file on disk.
    if (GetFileType(Native(file)) != FILE_TYPE_DISK) {
        ec = std::make_error_code(std::errc::not_supported);
        return {};
    }
    return file;
}

std::error_code Write(const File& file, std::string_view bytes) {
    return WriteAll(Native(file), bytes, -1);
}

void WriteBehind(const File& /*file*/, std::uint64_t /*offset*/, std::uint64_t /*count*/,
                 std::uint64_t /*lag*/) {
    // Windows' cache manager writes a file's pages behind on its own, and the system has no
    // call that starts a range on its way without waiting for it; Flush at the end does the rest.
}

bool GiveOwner(const File& /*file*/, const FileFacts& /*facts*/) {
    // A Windows file carries an owner and an access list, not a POSIX owner and group. The
    // temporary has the folder's inherited ones, which is what the target has unless the user
    // gave it its own; those are not copied.
    return true;
}

std::error_code GiveMode(const File& file, const FileFacts& facts) {
    FILE_BASIC_INFO basic{}; // times of zero stay as they are
    basic.FileAttributes =
        (facts.mode & kKeptAttributes) != 0 ? facts.mode & kKeptAttributes : FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(Native(file), FileBasicInfo, &basic, sizeof basic))
        return LastError();
    return {};
}

std::error_code CopyContent(const File& from, const File& to) {
    LARGE_INTEGER size{};
    LARGE_INTEGER old{};
    if (!GetFileSizeEx(Native(from), &size) || !GetFileSizeEx(Native(to), &old))
        return LastError();
    // Room for longer content first, so that a full disk leaves the old content whole. Only
    // more: an allocation below the file's end would cut the old content off at once.
    if (size.QuadPart > old.QuadPart) {
        FILE_ALLOCATION_INFO room{};
        room.AllocationSize = size;
        if (!SetFileInformationByHandle(Native(to), FileAllocationInfo, &room, sizeof room)) {
            const DWORD code = GetLastError();
            if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL)
                return LastError();
        }
    }

    std::vector<char> buffer(std::size_t{1} << 16);
    std::int64_t offset = 0;
    for (;;) {
        OVERLAPPED at = At(offset);
        DWORD got = 0;
        if (!ReadFile(Native(from), buffer.data(), static_cast<DWORD>(buffer.size()), &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            return LastError();
        }
        if (got == 0)
            break;
        if (const std::error_code ec = WriteAll(Native(to), {buffer.data(), got}, offset))
            return ec;
        offset += got;
    }
    LARGE_INTEGER end{};
    end.QuadPart = offset;
    if (!SetFilePointerEx(Native(to), end, nullptr, FILE_BEGIN) || !SetEndOfFile(Native(to)))
        return LastError();
    return Flush(to);
}

std::error_code Flush(const File& file) {
    return FlushFileBuffers(Native(file)) ? std::error_code() : LastError();
}

std::error_code Replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    const bool exists = GetFileAttributesW(to.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        // A new file shows like any other; the temporary was hidden.
        SetFileAttributesW(from.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    // Antivirus programs and indexers open a file for a moment as it appears: a sharing
    // violation is tried again for about a second before it is told. The file is asked for
    // first, so that a replace that cannot succeed leaves nothing behind.
    for (int attempt = 0;; ++attempt) {
        DWORD code = ERROR_SUCCESS;
        if (exists) {
            const HANDLE probe =
                CreateFileW(to.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (probe == INVALID_HANDLE_VALUE)
                code = GetLastError();
            else
                CloseHandle(probe);
        }
        // ReplaceFileW keeps what the user or the system set on the old file: its access list,
        // owner, alternate streams (Zone.Identifier among them) and file ID. Write-through
        // moves return once the new name is on disk, as the folder's fsync makes sure of on
        // POSIX.
        if (code == ERROR_SUCCESS) {
            // Whole paths: a name relative to the current folder is refused by some of its forms.
            const auto whole = [](const std::filesystem::path& path) {
                std::error_code ignored;
                return path.is_absolute() ? path : std::filesystem::absolute(path, ignored);
            };
            const bool done = exists ? ReplaceFileW(whole(to).c_str(), whole(from).c_str(), nullptr,
                                                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
                                     : MoveFileExW(from.c_str(), to.c_str(),
                                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
            if (done)
                return {};
            code = GetLastError();
            // Wine's ReplaceFileW takes no \\?\ path, which long paths need: a plain move then.
            if (code == ERROR_INVALID_NAME && exists &&
                MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return {};
        }
        const bool held = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION ||
                          code == ERROR_UNABLE_TO_REMOVE_REPLACED;
        if (code == ERROR_ACCESS_DENIED)
            return std::make_error_code(std::errc::permission_denied); // the file's access list
        if (!held) {
            SetLastError(code);
            return LastError();
        }
        if (attempt == 10)
            return {ERROR_SHARING_VIOLATION, Windows()};
        Sleep(100);
    }
}

std::size_t ReadAt(const File& file, std::uint64_t offset, char* target, std::size_t count,
                   std::error_code& ec) {
    ec.clear();
    constexpr std::size_t kMostAtOnce = std::size_t{1} << 30; // ReadFile counts in 32 bits
    std::size_t done = 0;
    while (done < count) {
        OVERLAPPED at = At(static_cast<std::int64_t>(offset + done));
        DWORD got = 0;
        const DWORD asked = static_cast<DWORD>(std::min(count - done, kMostAtOnce));
        if (!ReadFile(Native(file), target + done, asked, &got, &at)) {
            if (GetLastError() == ERROR_HANDLE_EOF)
                break;
            ec = LastError();
            return 0;
        }
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

FileStamp StampOf(const File& file, std::error_code& ec) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandle(Native(file), &info) ||
        !GetFileInformationByHandleEx(Native(file), FileBasicInfo, &basic, sizeof basic)) {
        ec = LastError();
        return {};
    }
    ec.clear();
    FileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    stamp.modified = basic.LastWriteTime.QuadPart;
    stamp.changed = basic.ChangeTime.QuadPart;
    return stamp;
}

FileStamp StampOf(const std::filesystem::path& path, std::error_code& ec) {
    const HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        ec = LastError();
        return {};
    }
    const File file(reinterpret_cast<std::intptr_t>(handle));
    return StampOf(file, ec);
}

void LockForWriting(const File& file) {
    OVERLAPPED whole{};
    LockFileEx(Native(file), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
}

File LockForReplacing(const std::filesystem::path& /*path*/) {
    // A rename cannot replace a file that is open here; MoveFileEx replaces in one step anyway.
    return {};
}

std::string LinkMayNotBeFollowed(const std::filesystem::path& /*link*/) {
    // Creating a symbolic link takes a privilege on Windows, and no folder is shared the way a
    // sticky one is.
    return {};
}

File CreateUnnamed(const std::filesystem::path& /*folder*/) {
    return {};
}

std::error_code LinkUnnamed(const File& /*file*/, const std::filesystem::path& /*path*/) {
    return std::make_error_code(std::errc::not_supported);
}

void MarkTemporary(const File& file, bool hidden) {
    FILE_BASIC_INFO basic{}; // times of zero stay as they are
    basic.FileAttributes = hidden ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(Native(file), FileBasicInfo, &basic, sizeof basic);
}

namespace {

void (*g_onStop)(int status) = nullptr;

// The system calls this on a thread of its own.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        g_onStop(128 + 2); // as SIGINT
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        g_onStop(128 + 1); // as SIGHUP
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void CallOnStopSignals(void (*onStop)(int status)) {
    g_onStop = onStop;
    SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
}

void IgnoreFileSizeSignal() {
    // Windows has no file size limit that ends a program.
}

const std::error_category& WindowsErrors() {
    return Windows();
}

bool SystemCapitals(std::u16string& text) {
    if (text.empty())
        return true;
    const int size = static_cast<int>(text.size());
    std::wstring capitals(text.size(), L'\0');
    // Without linguistic casing this is the plain table of the system, one unit for one.
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, reinterpret_cast<const wchar_t*>(text.data()),
                      size, capitals.data(), size, nullptr, nullptr, 0) != size)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // NTFS maps units one by one, so a character past the BMP keeps its case there.
        const bool surrogate = text[i] >= 0xD800 && text[i] <= 0xDFFF;
        if (!surrogate)
            text[i] = static_cast<char16_t>(capitals[i]);
    }
    return true;
}

} // namespace quorvel::file_system

#endif
