// quorvel-cli render: pictures of a model drawn without a window, one PNG file for each frame.
#pragma once

#include <optional>
#include <string>

#include "model/records.h"
#include "operations/outcome.h"

namespace quorvel {

// A value on the command line that render cannot take; the command line's usage fault.
struct RenderUsageFault {
    std::string text;
};

// The render command's options as typed, before they are checked.
struct RenderOptions {
    std::string output;                          // may hold "{frame}"
    std::optional<std::string> size;             // "WxH"
    std::optional<std::string> frame;            // from 1
    bool allFrames = false;
    std::optional<std::string> part;             // from 1
    std::optional<std::string> yaw, pitch;       // degrees
    bool wireframe = false;
    ExistingFiles existing = ExistingFiles::Replace;
};

// Throws RenderUsageFault for values that cannot be taken, before anything is drawn.
void CheckRenderOptions(const RenderOptions& options);

// Draws model, read from modelPath, as options ask and writes the PNG files, each whole or not at
// all: "File Saved as : NAME !" for one, "Last File Saved : NAME !" for several, or the refusal
// (no OpenGL to draw with, a file that cannot be written or may not be replaced). Throws
// RenderUsageFault for a frame or part the model does not have.
Outcome RenderModel(const SmfModel& model, const std::string& modelPath, const RenderOptions& options);

} // namespace quorvel
