// Output files are written whole or not at all, and a replaced file keeps what the user set on it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_system.h"
#include "io/stop_signals.h"

namespace quorvel {

// How a write ended.
struct WriteResult {
    std::string fault; // why the file was not written, in the system's words; empty when it was

    explicit operator bool() const { return fault.empty(); }
};

// An output file that appears whole or not at all. The new content goes into a temporary file
// beside the target, in as many writes as the caller likes; Commit puts it in the target's
// place. An existing file keeps what the user set on it: a symlink stays a link and the file it
// points to gets the content, a file the process may not write is refused, mode, owner and
// group stay, and hard links stay together. Destroyed uncommitted, it leaves nothing behind;
// where the system has unnamed files, the temporary has no name until it is complete, so that
// not even a killed program or a power cut leaves one. Two saves of one target, in this program
// or another that takes the same advisory lock, put their content in place one after the other.
class AtomicFile {
public:
    explicit AtomicFile(const std::string& path); // UTF-8
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Adds bytes to the new content. After a fault nothing more is written; Commit tells it.
    void Write(std::string_view bytes);
    // Puts the new content in the target's place, or tells the first fault; the target is then
    // as it was, unless the disk itself fails while a file is rewritten in place. lastCheck,
    // when given, runs once this save holds the target's lock, right before the content goes
    // in; a fault it returns (not empty) abandons the save instead.
    WriteResult Commit(const std::function<std::string()>& lastCheck = {});
    // Removes the temporary file; the target stays as it was.
    void Abandon();

private:
    void Fail(const std::string& reason);
    void Discard(); // closes and removes the temporary
    std::error_code PutInPlace(const std::function<std::string()>& lastCheck, std::string& fault);

    std::filesystem::path m_target;    // the path with its symlinks followed
    std::filesystem::path m_temporary; // empty for a temporary without a name
    std::unique_ptr<SaveUnderWay> m_underWay;
    file_system::File m_file; // the temporary, open
    file_system::FileFacts m_facts;
    bool m_inPlace = false;      // the content is copied into the target instead of renamed over it
    std::uint64_t m_written = 0; // bytes written to the temporary
    std::uint64_t m_behind = 0;  // of those, the bytes handed to WriteBehind
    std::string m_fault;
};

// The one-shot form: bytes written through an AtomicFile.
WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes);

// folder joined with a file name; an empty folder means the current one.
std::string PathInFolder(const std::string& folder, const std::string& name);

} // namespace quorvel
