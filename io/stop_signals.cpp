#include "io/stop_signals.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/file_system.h"
#include "io/utf8_path.h"

namespace quorvel {

namespace {

// The saves under way, in a list linked through the saves themselves. One mutex guards the
// list, the temporaries' names and every save's putting in place, so that the watcher sees
// each save either before or after that step, never in the middle.
std::mutex& SavesMutex() {
    static std::mutex mutex;
    return mutex;
}
SaveUnderWay* g_saves = nullptr;

} // namespace

SaveUnderWay::SaveUnderWay(std::filesystem::path target) : m_target(std::move(target)) {
    const std::lock_guard lock(SavesMutex());
    m_next = g_saves;
    if (m_next != nullptr)
        m_next->m_previous = this;
    g_saves = this;
}

SaveUnderWay::~SaveUnderWay() {
    const std::lock_guard lock(SavesMutex());
    if (m_previous != nullptr)
        m_previous->m_next = m_next;
    else
        g_saves = m_next;
    if (m_next != nullptr)
        m_next->m_previous = m_previous;
}

void SaveUnderWay::SetTemporary(std::filesystem::path temporary) {
    const std::lock_guard lock(SavesMutex());
    m_temporary = std::move(temporary);
}

std::unique_lock<std::mutex> SaveUnderWay::Finishing() {
    return std::unique_lock(SavesMutex());
}

void SaveUnderWay::Finished() {
    // Called with Finishing's lock held.
    m_finished = true;
}

void EndForSignal(int status) {
    // Never unlocked: the program ends with the lock held, so that no save starts putting its
    // content in place after the temporaries are gone.
    SavesMutex().lock();
    std::string said;
    for (const SaveUnderWay* save = g_saves; save != nullptr; save = save->m_next) {
        const std::string target = Utf8FromPath(save->m_target);
        if (save->m_finished) {
            said += "Save stopped after " + target + " was written whole\n";
            continue;
        }
        if (!save->m_temporary.empty()) {
            std::error_code ignored;
            std::filesystem::remove(save->m_temporary, ignored);
        }
        said += "Save stopped: " + target + " is as it was\n";
    }
    std::fflush(stdout);
    std::fputs(said.c_str(), stderr);
    std::fflush(stderr);
    std::_Exit(status);
}

void StopSavesOnSignals() {
    file_system::CallOnStopSignals(&EndForSignal);
}

} // namespace quorvel
