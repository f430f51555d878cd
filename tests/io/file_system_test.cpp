// What replacing a file must hold on every system, and the rules of Windows' own form.
#include "io/atomic_file.h"
#include "io/file_bytes.h"
#include "io/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include "io/utf8_path.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// A temporary file is made only where no file is, so that nothing of another writer's, or of
// the user's, is ever written over. A C library's fopen "x" is no way to that: Microsoft's
// refuses the flag, and Wine's ignores it and truncates the file.
TEST(FileSystem, CreatingANewFileRefusesAnExistingOneAndLeavesItAsItWas) {
    test::TempDir dir;
    test::WriteBytes(dir / "taken.smf", "older");
    std::error_code ec;
    const file_system::File taken = file_system::CreateNew(dir.path() / "taken.smf", ec);
    EXPECT_TRUE(ec == std::errc::file_exists) << ec.message();
    EXPECT_FALSE(taken.IsOpen());
    EXPECT_EQ(test::ReadBytes(dir / "taken.smf"), "older");

    const file_system::File fresh = file_system::CreateNew(dir.path() / "fresh.smf", ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_TRUE(fresh.IsOpen());
}

// Names in UTF-8 reach the system whole: é lies in the ANSI code page of Western Windows, but a
// narrow call there reads its two bytes as two other characters; α and β lie outside it.
TEST(FileSystem, FilesAndFoldersWithNonAsciiNamesAreWrittenAndReplaced) {
    test::TempDir dir;
    const std::string folder = dir / "sortie_é";
    fs::create_directory(PathFromUtf8(folder));
    for (const std::string& path : {dir / "café.smf", folder + "/αβ.smf"}) {
        EXPECT_TRUE(WriteFileAtomically(path, "new")) << path;
        EXPECT_TRUE(WriteFileAtomically(path, "replaced")) << path;
        EXPECT_EQ(test::ReadBytes(path), "replaced");
    }
    // A refused write takes its temporary away again.
    fs::create_directory(PathFromUtf8(folder + "/αβ folder.smf"));
    EXPECT_EQ(WriteFileAtomically(folder + "/αβ folder.smf", "x").fault,
              std::make_error_code(std::errc::is_a_directory).message());

    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"café.smf", "sortie_é"}));
    EXPECT_EQ(test::FilesIn(PathFromUtf8(folder)), (std::vector<std::string>{"αβ folder.smf", "αβ.smf"}));
}

#ifdef _WIN32
DWORD Attributes(const std::string& path) {
    return GetFileAttributesW(PathFromUtf8(path).c_str());
}

void SetAttributes(const std::string& path, DWORD attributes) {
    ASSERT_TRUE(SetFileAttributesW(PathFromUtf8(path).c_str(), attributes)) << GetLastError();
}

// Windows has no mode bits; what the user sets on a file are its attributes. A file with
// several links would be rewritten in place, where only the attribute stops an administrator.
TEST(WindowsFileSystem, AReadOnlyFileIsRefusedAndStaysAsItWas) {
    test::TempDir dir;
    const std::string single = dir / "single.smf";
    const std::string linked = dir / "linked.smf";
    for (const std::string& path : {single, linked})
        test::WriteBytes(path, "older");
    ASSERT_TRUE(
        CreateHardLinkW(PathFromUtf8(dir / "link.smf").c_str(), PathFromUtf8(linked).c_str(), nullptr));
    for (const std::string& path : {single, linked}) {
        SetAttributes(path, FILE_ATTRIBUTE_READONLY);
        EXPECT_EQ(WriteFileAtomically(path, "newer").fault, "Permission denied") << path;
        EXPECT_EQ(test::ReadBytes(path), "older");
        EXPECT_NE(Attributes(path) & FILE_ATTRIBUTE_READONLY, 0U);
        SetAttributes(path, FILE_ATTRIBUTE_NORMAL); // so that the folder can go
    }
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"link.smf", "linked.smf", "single.smf"}));
}

TEST(WindowsFileSystem, AReplacedFileKeepsItsAttributesAndANewOneHasNone) {
    test::TempDir dir;
    const std::string path = dir / "model.smf";
    test::WriteBytes(path, "older");
    constexpr DWORD kSet = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    SetAttributes(path, kSet);
    EXPECT_TRUE(WriteFileAtomically(path, "newer"));
    EXPECT_EQ(test::ReadBytes(path), "newer");
    EXPECT_EQ(Attributes(path) & kSet, kSet);

    EXPECT_TRUE(WriteFileAtomically(dir / "new.smf", "new"));
    EXPECT_EQ(Attributes(dir / "new.smf") & (kSet | FILE_ATTRIBUTE_READONLY), 0U);
}

TEST(WindowsFileSystem, HardLinksStayTogether) {
    test::TempDir dir;
    const std::string path = dir / "one.smf";
    test::WriteBytes(path, "older");
    ASSERT_TRUE(CreateHardLinkW(PathFromUtf8(dir / "two.smf").c_str(), PathFromUtf8(path).c_str(), nullptr));
    EXPECT_TRUE(WriteFileAtomically(path, "newer, and longer than before"));
    EXPECT_TRUE(WriteFileAtomically(path, "newer"));
    EXPECT_EQ(test::ReadBytes(dir / "two.smf"), "newer");
    std::error_code ec;
    EXPECT_EQ(file_system::Inspect(PathFromUtf8(path), ec).linkCount, 2U);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"one.smf", "two.smf"}));
}

// Paths past the old limit of 260 characters: the folder calls, the temporary, the replace and
// the reads all take them.
TEST(WindowsFileSystem, PathsLongerThan260CharactersAreWrittenAndReplaced) {
    test::TempDir dir;
    std::string folder = dir / std::string(100, 'a');
    folder += "/" + std::string(100, 'b') + "/" + std::string(100, 'c');
    fs::create_directories(PathFromUtf8(folder));
    const std::string path = folder + "/model.smf";
    ASSERT_GT(path.size(), 300U);
    EXPECT_TRUE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(WriteFileAtomically(path, "replaced").fault, "");
    EXPECT_EQ(test::ReadBytes(path), "replaced");
    // The runtime's folder listing takes no long path; the system's own does.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW((PathFromUtf8(folder) / L"*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE) << GetLastError();
    do {
        if (std::wstring_view(found.cFileName) != L"." && std::wstring_view(found.cFileName) != L"..")
            names.emplace_back(found.cFileName);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"model.smf"}));
}

// The temporary is hidden from Explorer while it is written; what takes the target's place
// shows as any file does.
TEST(WindowsFileSystem, TheTemporaryIsHiddenUntilItTakesItsPlace) {
    test::TempDir dir;
    AtomicFile file(dir / "model.smf");
    file.Write("new");
    const std::vector<std::string> files = dir.Files();
    ASSERT_EQ(files.size(), 1U);
    EXPECT_TRUE(files.front().starts_with(".quorvel-")) << files.front();
    EXPECT_NE(Attributes(dir / files.front()) & FILE_ATTRIBUTE_HIDDEN, 0U);
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(Attributes(dir / "model.smf") & FILE_ATTRIBUTE_HIDDEN, 0U);
}

// Another program that holds the file open, sharing nothing, is told apart from a read-only
// file, and the file stays as it was.
TEST(WindowsFileSystem, AFileHeldByAnotherProgramIsToldAsSuch) {
    test::TempDir dir;
    const std::string path = dir / "held.smf";
    test::WriteBytes(path, "older");
    const HANDLE held = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(WriteFileAtomically(path, "newer").fault, "it is open in another program");
    CloseHandle(held);
    EXPECT_EQ(test::ReadBytes(path), "older");
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"held.smf"}));
}
#endif

// A small file is read whole up to its limit and refused past it, whatever its size against the
// pieces it is read in.
TEST(FileSystem, ASmallFileIsReadWholeUpToItsLimit) {
    const struct {
        std::size_t size;
        std::size_t limit;
        bool read;
    } cases[] = {{0, 16, true},       {15, 16, true},       {16, 16, true},       {17, 16, false},
                 {4095, 10000, true}, {4096, 10000, true},  {4097, 10000, true},  {8192, 8192, true},
                 {8193, 8192, false}, {10000, 9999, false}, {12289, 12289, true}, {4096, 4095, false}};
    test::TempDir dir;
    for (const auto& c : cases) {
        std::string content(c.size, 'x');
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>('a' + i % 26);
        const std::string path = dir / "settings.ini";
        test::WriteBytes(path, content);
        const std::optional<std::string> read = ReadSmallFile(path, c.limit);
        ASSERT_EQ(read.has_value(), c.read) << c.size << " bytes, limit " << c.limit;
        if (read) {
            EXPECT_EQ(*read, content) << c.size << " bytes";
        }
    }
}

} // namespace
} // namespace quorvel
