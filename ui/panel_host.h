// What a panel needs of the main window: the program's state, the dialog seams and the
// shared routines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/file_chooser.h"
#include "platform/prompter.h"
#include "ui/app_state.h"
#include "ui/background_work.h"

namespace quorvel {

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

    // Runs work off the window's thread, its caption (a word or two) and progress in the status
    // bar with a Cancel button, the rest of the window at rest until it has ended.
    virtual void RunBusy(const std::string& caption, const BusyWork& work) = 0;

protected:
    ~PanelHost() = default;
};

} // namespace quorvel
