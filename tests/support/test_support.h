// Helpers shared by the tests: temporary folders, files, and test doubles of the seams.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "model/records.h"
#include "platform/file_chooser.h"
#include "platform/message.h"
#include "platform/prompter.h"
#include "platform/settings_store.h"

namespace quorvel::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The UTF-8 path of name (UTF-8) in the folder.
    std::string operator/(const std::string& name) const;

    // The names (UTF-8) of the files in the folder, sorted.
    std::vector<std::string> Files() const;

private:
    std::filesystem::path m_path;
};

#ifdef __linux__
// While it lives, the process lacks the given capabilities (CAP_CHOWN …) in its effective set,
// so that a test run as root meets the refusals an ordinary user meets. Nothing changes for a
// process that does not hold them.
class WithoutCapabilities {
public:
    explicit WithoutCapabilities(std::initializer_list<int> capabilities);
    ~WithoutCapabilities();
    WithoutCapabilities(const WithoutCapabilities&) = delete;
    WithoutCapabilities& operator=(const WithoutCapabilities&) = delete;

private:
    std::array<std::uint32_t, 2> m_effective{}; // as it was
    std::array<std::uint32_t, 2> m_permitted{};
    std::array<std::uint32_t, 2> m_inheritable{};
};
#endif

// The names (UTF-8) of the files in a folder, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

// Paths are UTF-8, as everywhere in the program.
void WriteBytes(const std::string& path, const std::string& bytes);
// A file of size bytes that begins with start and holds zeros after it, without their taking
// any room on the disk (a sparse file), so that a test can have a file of hundreds of gigabytes.
void WriteSparseFile(const std::string& path, const std::string& start, std::uintmax_t size);
std::string ReadBytes(const std::string& path);

// Joins lines with CR LF after each, as the writers end them.
std::string CrLf(std::initializer_list<std::string> lines);

// The path of a fixture under tests/data.
std::string DataPath(const std::string& name);

// One part of a fixture model. Its vertex lines tell where they come from: x is the frame
// number, y the vertex number (both from 1) and z the part's tag.
struct PartShape {
    std::string name = "BODY";
    int vertices = 3;
    int frames = 1;
    int faces = 1;
    std::string texture = "body.bmp";
    int tag = 0;
};

// The vertex line of a fixture part: "frame,vertex,tag,0,0,1,0,0".
std::string VertexLine(int frame, int vertex, int tag);

// A fixture SMF text with CR LF line ends: version 2, 3 or 4 (with the line 0,50.000000).
std::string SmfText(const std::vector<PartShape>& parts, int version = 4,
                    const std::string& header = "C3DMODEL");

// The fixture read into a model; a fault fails the test that asked for it.
SmfModel FixtureModel(const std::vector<PartShape>& parts, int version = 4);

// A settings store held in memory.
class MemorySettingsStore final : public SettingsStore {
public:
    std::string Get(const std::string& section, const std::string& key,
                    const std::string& defaultText) const override;
    void Set(const std::string& section, const std::string& key, const std::string& text) override;

    std::map<std::pair<std::string, std::string>, std::string> values;
    std::vector<std::string> writes; // "section/key=text", in order
};

// A prompter that records what it was asked to show and ask, and answers from a script: each
// question takes the next answer, or its escape button when the script has run out.
class RecordingPrompter final : public Prompter {
public:
    void Show(const Message& message) override { shown.push_back(message); }
    std::size_t Ask(const Question& question) override {
        asked.push_back(question);
        if (answers.empty())
            return question.escapeButton;
        const std::size_t answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    std::vector<Message> shown;
    std::vector<Question> asked;
    std::vector<std::size_t> answers; // taken from the front
};

} // namespace quorvel::test

namespace quorvel::test {

// An open-file dialog that answers from a script: each call takes the next answer (an empty
// list is a cancel) and, like the real one, moves the current folder to the chosen file's.
class ScriptedFileChooser final : public FileChooser {
public:
    std::optional<std::string> OpenOne(const FileFilter& filter) override;
    std::vector<std::string> OpenMany(const FileFilter& filter) override;
    // Takes the next answer as the save dialog's, and keeps the name it proposed.
    std::optional<std::string> SaveOne(const FileFilter& filter, const std::string& name) override;

    std::vector<std::vector<std::string>> answers; // taken from the front
    std::vector<std::string> proposed;             // the names the save dialogs proposed
    std::vector<FileFilter> asked;                 // the filters of the calls made
};

} // namespace quorvel::test
