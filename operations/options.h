// The five user settings: their keys, defaults and ranges in the settings store.
#pragma once

#include <cstdint>

#include "model/write_steps.h"
#include "platform/settings_store.h"

namespace quorvel {

struct DisplayOptions {
    std::int16_t toolbarStyle = 2; // 0 Icons, 1 Text, 2 Icons & Text, 3 No Toolbar
    std::int16_t mode = 0;         // 0 Format, 1 Ani-rip, 2 Ani-mate, 3 Part-strip, 4 Part-mate
};

// Where the Preview window was last, in logical pixels: the place of its frame and the size of
// its inside. A width or height of 0 means no place was stored.
struct PreviewPlace {
    std::int16_t left = 0;
    std::int16_t top = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
};

// "FaceType", "Version", "Bump" from "SaveOptions", in that order. A stored text that is not
// an integer in its option range reads as the default.
WriteOptions ReadSaveOptions(const SettingsStore& store);
// Writes all three keys, "FaceType", "Version", "Bump" in that order.
void WriteSaveOptions(SettingsStore& store, const WriteOptions& options);

// "AskReplace" from "SaveOptions": whether the window asks before a save replaces an existing
// file (1, the default) or replaces it unasked (0). A file the save reads is asked about anyway.
bool ReadAskBeforeReplacing(const SettingsStore& store);
void WriteAskBeforeReplacing(SettingsStore& store, bool ask);

// "Toolbar", "Mode" from "DisplayOptions", with the same fallback.
DisplayOptions ReadDisplayOptions(const SettingsStore& store);
void WriteDisplayOptions(SettingsStore& store, const DisplayOptions& options);

// "PreviewLeft", "PreviewTop", "PreviewWidth", "PreviewHeight" from "DisplayOptions". A size
// that is not a whole number from 100 to 32767 reads as no place stored.
PreviewPlace ReadPreviewPlace(const SettingsStore& store);
void WritePreviewPlace(SettingsStore& store, const PreviewPlace& place);

} // namespace quorvel
