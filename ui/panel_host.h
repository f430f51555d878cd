// What a panel needs of the main window: the program's state, the dialog seams and the
// shared routines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_chooser.h"
#include "platform/job_runner.h"
#include "platform/prompter.h"
#include "ui/app_state.h"

namespace quorvel {

// Files from this size and saves of this many lines go to the background; smaller ones take
// less time than a thread and a status bar would cost.
inline constexpr std::uint64_t kBusyFromBytes = std::uint64_t{4} << 20;
inline constexpr std::uint64_t kBusyFromLines = 40000;

class PanelHost {
public:
    virtual AppState& State() = 0;
    virtual Prompter& Messages() = 0;
    virtual FileChooser& Chooser() = 0;

    virtual void ResetPanels(std::int16_t code) = 0;
    virtual void ShowNote(const std::string& text) = 0;

    // Files a panel opened or added to its list (File > Open Recent lists them).
    virtual void Opened(const std::vector<std::string>& paths) = 0;
    // A save wrote these files into folder: the status bar says so.
    virtual void Saved(const std::vector<std::string>& written, const std::string& folder) = 0;

    // Where the panels' reads and saves run: a job in the background runs off the window's
    // thread, its caption and progress in the status bar with a Cancel button, the rest of the
    // window at rest until it has ended.
    virtual JobRunner& Jobs() = 0;

protected:
    ~PanelHost() = default;
};

} // namespace quorvel
