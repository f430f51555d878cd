#include "io/atomic_file.h"

#include <random>

#include "io/utf8_path.h"

namespace quorvel {

namespace fs = std::filesystem;
using file_system::FileFacts;
using file_system::FileType;

namespace {

enum class Replacement { Refuse, Rename, CopyInPlace };

// How the finished temporary takes the target's place.
Replacement ChooseReplacement(const FileFacts& target, bool ownerKept) {
    if (target.type == FileType::None)
        return Replacement::Rename; // a new file: nothing to keep, and it appears whole
    if (target.type != FileType::Regular || target.writeFault)
        return Replacement::Refuse; // a rename needs only the folder's permission: it would
                                    // override a read-only file and replace a folder or a device
    if (target.linkCount > 1)
        return Replacement::CopyInPlace; // a rename would leave the other names on the old content
    if (!ownerKept)
        return Replacement::CopyInPlace; // a rename would hand the file to this process's user
    return Replacement::Rename;          // the temporary has the target's owner, group and mode by now
}

std::string RefusalReason(const FileFacts& target) {
    if (target.type == FileType::Folder)
        return std::make_error_code(std::errc::is_a_directory).message();
    if (target.type != FileType::Regular)
        return "Not a regular file";
    return target.writeFault.message();
}

// The file that path names once the symlinks on its last name are followed, so that a link
// stays a link and the file it points to gets the new content. It need not exist. A link that
// may not be followed for writing leaves refusal set.
fs::path FinalTarget(fs::path path, std::error_code& ec, std::string& refusal) {
    for (int hop = 0; hop < 40; ++hop) { // the system's own limit on links in a row
        const fs::file_status status = fs::symlink_status(path, ec);
        if (status.type() == fs::file_type::not_found)
            ec.clear();
        if (ec || status.type() != fs::file_type::symlink)
            return path;
        refusal = file_system::LinkMayNotBeFollowed(path);
        if (!refusal.empty())
            return path;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec)
            return path;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return path;
}

// A name for a temporary beside target. It is short, hidden and of one length whatever the
// target's, so that it fits the system's name limit wherever the target's name does.
fs::path TemporaryName(const fs::path& target) {
    thread_local std::mt19937 random{std::random_device{}()};
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = ".quorvel-";
    for (int i = 0; i < 6; ++i)
        name += kLetters[random() % kLetters.size()];
    return target.parent_path() / name;
}

// A new file beside target: an unnamed one where the system has them (temporary stays empty),
// else one under a fresh name.
file_system::File CreateTemporary(const fs::path& target, fs::path& temporary, std::error_code& ec) {
    temporary.clear();
    ec.clear();
    if (file_system::File unnamed = file_system::CreateUnnamed(target.parent_path()); unnamed.IsOpen())
        return unnamed;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = TemporaryName(target);
        file_system::File file = file_system::CreateNew(temporary, ec);
        if (ec != std::errc::file_exists) {
            if (!ec)
                file_system::MarkTemporary(file, true);
            return file;
        }
    }
    return {};
}

} // namespace

AtomicFile::AtomicFile(const std::string& path) {
    std::error_code ec;
    std::string refusal;
    m_target = FinalTarget(PathFromUtf8(path), ec, refusal);
    if (!refusal.empty()) {
        Fail(refusal);
        return;
    }
    if (!ec)
        m_facts = file_system::Inspect(m_target, ec);
    if (!ec) {
        // Known to the signal watcher before the temporary exists, so that none escapes it.
        m_underWay = std::make_unique<SaveUnderWay>(m_target);
        m_file = CreateTemporary(m_target, m_temporary, ec);
        m_underWay->SetTemporary(m_temporary);
    }
    if (ec) {
        m_temporary.clear();
        Fail(ec.message());
        return;
    }
    bool ownerKept = true;
    if (m_facts.type == FileType::Regular) {
        ownerKept = file_system::GiveOwner(m_file, m_facts);
        // The new content is never more open than the old; set-id bits come at the end, since
        // a write by another user than root would clear them.
        FileFacts permissions = m_facts;
        permissions.mode &= 0777;
        ec = file_system::GiveMode(m_file, permissions);
    }
    const Replacement way = ChooseReplacement(m_facts, ownerKept);
    m_inPlace = way == Replacement::CopyInPlace;
    if (way == Replacement::Refuse)
        Fail(RefusalReason(m_facts));
    else if (ec)
        Fail(ec.message());
}

AtomicFile::~AtomicFile() {
    Discard();
}

void AtomicFile::Write(std::string_view bytes) {
    if (!m_fault.empty() || !m_file.IsOpen())
        return;
    if (const std::error_code ec = file_system::Write(m_file, bytes)) {
        Fail(ec.message());
        return;
    }
    m_written += bytes.size();
    // A save goes to disk as it is made, so that it neither fills the system's memory with
    // unwritten pages nor waits for all of them at the end. Each megabyte is started at once,
    // which a save of a few megabytes needs to gain at all; the save waits only for what lies
    // eight megabytes behind, so that it rarely waits for the disk, which it would after each
    // megabyte (a 100 MB save on 8 threads took a quarter longer).
    constexpr std::uint64_t kStep = std::uint64_t{1} << 20;
    constexpr std::uint64_t kLag = std::uint64_t{8} << 20;
    while (m_written - m_behind >= kStep) {
        file_system::WriteBehind(m_file, m_behind, kStep, kLag);
        m_behind += kStep;
    }
}

WriteResult AtomicFile::Commit(const std::function<std::string()>& lastCheck) {
    if (m_fault.empty() && m_file.IsOpen()) {
        std::string fault;
        if (const std::error_code ec = PutInPlace(lastCheck, fault))
            fault = ec.message();
        if (!fault.empty())
            Fail(fault);
    }
    Discard();
    return WriteResult{m_fault};
}

std::error_code AtomicFile::PutInPlace(const std::function<std::string()>& lastCheck, std::string& fault) {
    // The target's advisory lock comes first, for as long as another save holds it; a stop
    // signal meanwhile still finds this save undone. Only then does this save keep stop
    // signals waiting, from its last check to the content's being in place.
    std::error_code ec;
    if (m_inPlace) {
        const file_system::File target = file_system::OpenExisting(m_target, ec);
        if (ec)
            return ec;
        file_system::LockForWriting(target);
        const std::unique_lock finishing = m_underWay->Finishing();
        if (lastCheck && !(fault = lastCheck()).empty())
            return {};
        ec = file_system::CopyContent(m_file, target);
        if (!ec)
            m_underWay->Finished();
        return ec;
    }
    if (m_facts.type == FileType::Regular)
        ec = file_system::GiveMode(m_file, m_facts);
    else
        file_system::MarkTemporary(m_file, false);
    if (!ec)
        ec = file_system::Flush(m_file);
    if (ec)
        return ec;
    if (m_temporary.empty()) {
        // The unnamed temporary gets a name of its own only now, for the one step of the rename.
        for (int attempt = 0; attempt < 16; ++attempt) {
            const fs::path named = TemporaryName(m_target);
            ec = file_system::LinkUnnamed(m_file, named);
            if (!ec) {
                m_temporary = named;
                m_underWay->SetTemporary(m_temporary);
                break;
            }
            if (ec != std::errc::file_exists)
                break;
        }
        if (ec)
            return ec;
    }
    m_file.Close();
    const file_system::File lock = file_system::LockForReplacing(m_target);
    const std::unique_lock finishing = m_underWay->Finishing();
    if (lastCheck && !(fault = lastCheck()).empty())
        return {};
    ec = file_system::Replace(m_temporary, m_target);
    if (ec)
        return ec;
    m_temporary.clear();
    m_underWay->SetTemporaryHeld({});
    m_underWay->Finished();
    return {};
}

void AtomicFile::Abandon() {
    if (m_file.IsOpen() && m_fault.empty()) // so that a Commit after it cannot say "written"
        m_fault = std::make_error_code(std::errc::operation_canceled).message();
    Discard();
}

void AtomicFile::Discard() {
    m_file.Close();
    if (!m_temporary.empty()) {
        std::error_code ignored;
        fs::remove(m_temporary, ignored);
        m_temporary.clear();
    }
}

void AtomicFile::Fail(const std::string& reason) {
    if (m_fault.empty())
        m_fault = reason;
    Discard();
}

WriteResult WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFile file(path);
    file.Write(bytes);
    return file.Commit();
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    return Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(name));
}

} // namespace quorvel
