#include "operations/options.h"

#include <optional>
#include <string>

namespace quorvel {

namespace {

constexpr const char* kSaveOptions = "SaveOptions";
constexpr const char* kDisplayOptions = "DisplayOptions";

struct Setting {
    const char* section;
    const char* key;
    std::int16_t defaultValue;
    std::int16_t lowest;
    std::int16_t highest;
};

constexpr Setting kFaceType{kSaveOptions, "FaceType", 1, 0, 1};
constexpr Setting kVersion{kSaveOptions, "Version", 4, 1, 5}; // 1 is "Bin", shown but never offered
constexpr Setting kBump{kSaveOptions, "Bump", 1, 0, 1};
constexpr Setting kAskReplace{kSaveOptions, "AskReplace", 1, 0, 1};
constexpr Setting kToolbar{kDisplayOptions, "Toolbar", 2, 0, 3};
constexpr Setting kMode{kDisplayOptions, "Mode", 0, 0, 4};
// A window on a screen left of or above the primary one has a place below 0.
constexpr Setting kPreviewLeft{kDisplayOptions, "PreviewLeft", 0, -32768, 32767};
constexpr Setting kPreviewTop{kDisplayOptions, "PreviewTop", 0, -32768, 32767};
constexpr Setting kPreviewWidth{kDisplayOptions, "PreviewWidth", 0, 100, 32767};
constexpr Setting kPreviewHeight{kDisplayOptions, "PreviewHeight", 0, 100, 32767};

// Text that is not a whole number in range would leave a window with no option selected or
// a mode with no panel; the default is the sound reading.
std::int16_t Read(const SettingsStore& store, const Setting& setting) {
    const std::optional<std::int16_t> value =
        StoredInteger(store.Get(setting.section, setting.key, std::to_string(setting.defaultValue)));
    if (!value || *value < setting.lowest || *value > setting.highest)
        return setting.defaultValue;
    return *value;
}

void Write(SettingsStore& store, const Setting& setting, std::int16_t value) {
    store.Set(setting.section, setting.key, std::to_string(value));
}

} // namespace

WriteOptions ReadSaveOptions(const SettingsStore& store) {
    WriteOptions options;
    options.gFaceType = static_cast<FaceType>(Read(store, kFaceType));
    options.gVersion = static_cast<OutputVersion>(Read(store, kVersion));
    options.gBump = static_cast<BumpNaming>(Read(store, kBump));
    return options;
}

void WriteSaveOptions(SettingsStore& store, const WriteOptions& options) {
    Write(store, kFaceType, static_cast<std::int16_t>(options.gFaceType));
    Write(store, kVersion, static_cast<std::int16_t>(options.gVersion));
    Write(store, kBump, static_cast<std::int16_t>(options.gBump));
}

bool ReadAskBeforeReplacing(const SettingsStore& store) {
    return Read(store, kAskReplace) != 0;
}

void WriteAskBeforeReplacing(SettingsStore& store, bool ask) {
    Write(store, kAskReplace, ask ? 1 : 0);
}

DisplayOptions ReadDisplayOptions(const SettingsStore& store) {
    return DisplayOptions{Read(store, kToolbar), Read(store, kMode)};
}

void WriteDisplayOptions(SettingsStore& store, const DisplayOptions& options) {
    Write(store, kToolbar, options.toolbarStyle);
    Write(store, kMode, options.mode);
}

PreviewPlace ReadPreviewPlace(const SettingsStore& store) {
    PreviewPlace place{Read(store, kPreviewLeft), Read(store, kPreviewTop), Read(store, kPreviewWidth),
                       Read(store, kPreviewHeight)};
    // Half a place is none: a window at a stored corner with the default size could lie
    // anywhere.
    if (place.width == 0 || place.height == 0)
        return {};
    return place;
}

void WritePreviewPlace(SettingsStore& store, const PreviewPlace& place) {
    Write(store, kPreviewLeft, place.left);
    Write(store, kPreviewTop, place.top);
    Write(store, kPreviewWidth, place.width);
    Write(store, kPreviewHeight, place.height);
}

} // namespace quorvel
