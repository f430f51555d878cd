/*
 * Makes the folders, files and model texts that tests work on, and the doubles that answer for
 * settings and file dialogs. Paths come in and go out as UTF-8 and pass through PathFromUtf8 and
 * Utf8FromPath where the file system is called. File helpers throw when they fail, so that a test
 * stops at the cause. The file chooser takes its answers from the front of a public list that the
 * test fills beforehand.
 */
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#ifdef _WIN32
#include <windows.h>
#include <winioctl.h>
#endif

#include "io/utf8_path.h"
#include "model/read_file.h"

namespace quorvel::test {

TempDir::TempDir() {
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = base / ("quorvel-test-" + std::to_string(random()));
        // create_directory gives false when the folder already exists, and then another number is
        // tried, so two tests never share one. Other errors throw.
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // A test may have taken rights away from the folder, and without them its contents could not
    // be removed. The error codes keep the destructor from throwing.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::operator/(const std::string& name) const {
    return Utf8FromPath(m_path / PathFromUtf8(name));
}

std::vector<std::string> TempDir::Files() const {
    return FilesIn(m_path);
}

#ifdef __linux__
namespace {

using CapabilitySets = std::array<__user_cap_data_struct, 2>;

__user_cap_header_struct CapabilityHeader() {
    // Version 3 splits each set into two 32-bit words. The 0 means the calling thread, so the
    // object must be destroyed on the thread that made it.
    return {_LINUX_CAPABILITY_VERSION_3, 0};
}

} // namespace

WithoutCapabilities::WithoutCapabilities(std::initializer_list<int> capabilities) {
    __user_cap_header_struct header = CapabilityHeader();
    CapabilitySets sets{};
    if (syscall(SYS_capget, &header, sets.data()) != 0)
        throw std::runtime_error("capget failed");
    // The sets are saved before any bit is cleared, for the destructor to put back.
    for (std::size_t i = 0; i < sets.size(); ++i) {
        m_effective[i] = sets[i].effective;
        m_permitted[i] = sets[i].permitted;
        m_inheritable[i] = sets[i].inheritable;
    }
    // Capability 33 is bit 1 of word 1. The permitted set keeps the bit, which is what allows the
    // destructor to raise it again.
    for (const int capability : capabilities)
        sets[static_cast<std::size_t>(capability / 32)].effective &= ~(1U << (capability % 32));
    if (syscall(SYS_capset, &header, sets.data()) != 0)
        throw std::runtime_error("capset failed");
}

WithoutCapabilities::~WithoutCapabilities() {
    __user_cap_header_struct header = CapabilityHeader();
    CapabilitySets sets{};
    for (std::size_t i = 0; i < sets.size(); ++i)
        sets[i] = {m_effective[i], m_permitted[i], m_inheritable[i]};
    syscall(SYS_capset, &header, sets.data());
}
#endif

std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(Utf8FromPath(entry.path().filename()));
    // A directory iterator promises no order, so sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream file(PathFromUtf8(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that did not open fails the write as well, so one test covers both.
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

void WriteSparseFile(const std::string& path, const std::string& start, std::uintmax_t size) {
    // Creates the file or empties an old one; the steps below then move its end to size.
    WriteBytes(path, start);
#ifdef _WIN32
    // Windows fills a file that grows unless it is marked sparse first.
    const HANDLE file = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot open " + path);
    DWORD unused = 0;
    LARGE_INTEGER end{};
    end.QuadPart = static_cast<LONGLONG>(size);
    // The order matters: the mark must come before the growth, and SetEndOfFile puts the end where
    // the file pointer stands. The handle is closed before a failure is thrown.
    const bool grown = DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr) &&
                       SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    if (!grown)
        throw std::runtime_error("cannot make a sparse file of " + path);
#else
    std::filesystem::resize_file(PathFromUtf8(path), size);
#endif
}

std::string ReadBytes(const std::string& path) {
    std::ifstream file(PathFromUtf8(path), std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    // An empty file sets a failure flag on bytes, but str() still gives the empty text.
    bytes << file.rdbuf();
    return bytes.str();
}

std::string CrLf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

std::string VertexLine(int frame, int vertex, int tag) {
    return std::to_string(frame) + "," + std::to_string(vertex) + "," + std::to_string(tag) + ",0,0,1,0,0";
}

// A default PartShape in version 4 gives 13 lines: four at the head, five for the part, three
// vertices and one face; version 3 has one fewer. Vertices run frame by frame, all of frame 1
// before frame 2.
std::string SmfText(const std::vector<PartShape>& parts, int version, const std::string& header) {
    std::string text =
        header + "\r\n" + std::to_string(version) + "\r\n" + std::to_string(parts.size()) + "\r\n";
    if (version > 3)
        text += "0,50.000000\r\n";
    for (const PartShape& part : parts) {
        text += part.name + "\r\n0\r\n0\r\n";
        text += std::to_string(part.vertices) + "," + std::to_string(part.frames) + "," +
                std::to_string(part.faces) + ",0\r\n";
        text += "1,0,0,0,0," + part.texture + "\r\n";
        for (int f = 1; f <= part.frames; ++f) {
            for (int v = 1; v <= part.vertices; ++v)
                text += VertexLine(f, v, part.tag) + "\r\n";
        }
        for (int f = 0; f < part.faces; ++f)
            text += "0,1,2\r\n";
    }
    return text;
}

SmfModel FixtureModel(const std::vector<PartShape>& parts, int version) {
    ReadResult read = ReadModelText(SmfText(parts, version));
    // EXPECT does not stop the test, so the model is returned after a fault too.
    EXPECT_TRUE(read.ok()) << read.fault;
    return std::move(read.model);
}

std::string DataPath(const std::string& name) {
    return std::string(QUORVEL_TEST_DATA) + "/" + name;
}

std::string MemorySettingsStore::Get(const std::string& section, const std::string& key,
                                     const std::string& defaultText) const {
    // A stored empty text counts as found and wins over the default.
    const auto found = values.find({section, key});
    return found == values.end() ? defaultText : found->second;
}

void MemorySettingsStore::Set(const std::string& section, const std::string& key, const std::string& text) {
    values[{section, key}] = text;
    // Setting the same text again adds another entry here, though values stays the same.
    writes.push_back(section + "/" + key + "=" + text);
}

} // namespace quorvel::test

namespace quorvel::test {

std::vector<std::string> ScriptedFileChooser::OpenMany(const FileFilter& filter) {
    asked.push_back(filter);
    // A script that has run out acts as a cancel; the filter is recorded all the same.
    if (answers.empty())
        return {};
    std::vector<std::string> answer = answers.front();
    answers.erase(answers.begin());
    // This changes the folder of the whole process and throws if it cannot, so the first path must
    // name an existing folder.
    if (!answer.empty())
        std::filesystem::current_path(PathFromUtf8(answer.front()).parent_path());
    return answer;
}

std::optional<std::string> ScriptedFileChooser::SaveOne(const FileFilter& filter, const std::string& name) {
    asked.push_back(filter);
    proposed.push_back(name);
    // A scripted cancel is used up, while an empty script has nothing to take. Unlike OpenMany,
    // this leaves the current folder alone.
    if (answers.empty() || answers.front().empty()) {
        if (!answers.empty())
            answers.erase(answers.begin());
        return std::nullopt;
    }
    std::string answer = answers.front().front();
    answers.erase(answers.begin());
    return answer;
}

std::optional<std::string> ScriptedFileChooser::OpenOne(const FileFilter& filter) {
    // Going through OpenMany records the filter, takes the answer and moves the current folder in
    // one place; further paths in the answer are dropped.
    std::vector<std::string> answer = OpenMany(filter);
    if (answer.empty())
        return std::nullopt;
    return answer.front();
}

} // namespace quorvel::test
