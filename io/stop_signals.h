// Ctrl+C, kill and a closed terminal during a save: the program ends only once the save is
// either undone (its temporary removed, the target as it was) or, when it is already putting
// its content in place, finished, so that no file is ever left half new and half old.
#pragma once

#include <filesystem>
#include <mutex>

namespace quorvel {

// Ends the program for a stop signal with the given status, as StopSavesOnSignals says.
[[noreturn]] void EndForSignal(int status);

// From now on SIGINT, SIGTERM and SIGHUP (Ctrl+C, Ctrl+Break and a closed console on Windows)
// end the program with status 130, 143 or 129 once no save is putting its content in place,
// after removing the temporaries of the saves under way and saying on standard error which
// saves were stopped. Called once, early in main.
void StopSavesOnSignals();

// One save under way, known to the signal watcher for as long as it lives. Used by AtomicFile.
class SaveUnderWay {
public:
    explicit SaveUnderWay(std::filesystem::path target);
    ~SaveUnderWay();
    SaveUnderWay(const SaveUnderWay&) = delete;
    SaveUnderWay& operator=(const SaveUnderWay&) = delete;

    // The temporary's name, for the watcher to remove; empty for a temporary without a name.
    void SetTemporary(std::filesystem::path temporary);
    // The same, by a caller that holds Finishing's lock.
    void SetTemporaryHeld(std::filesystem::path temporary) { m_temporary = std::move(temporary); }
    // Held while the content goes into the target's place: a signal then waits for the end.
    std::unique_lock<std::mutex> Finishing();
    // The content is in place: a signal from now on leaves the new file.
    void Finished();

private:
    friend void EndForSignal(int status);
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    bool m_finished = false;
    SaveUnderWay* m_next = nullptr;
    SaveUnderWay* m_previous = nullptr;
};

} // namespace quorvel
