// What the program keeps between events: the settings globals, the two file lists and the
// model of the Format, Ani-rip and Part-strip panels.
#pragma once

#include <cstdint>
#include <memory>

#include "model/records.h"
#include "model/write_steps.h"
#include "operations/file_lists.h"
#include "operations/options.h"

namespace quorvel {

struct AppState {
    // Output preferences, changed by the Preferences dialog.
    OutputVersion gVersion = OutputVersion::V4;
    BumpNaming gBump = BumpNaming::NoBump;
    FaceType gFaceType = FaceType::Unchanged;
    // Whether a save asks before it replaces an existing file; one that it reads is asked about
    // anyway.
    bool askBeforeReplacing = true;
    // Display options, changed by the View and Mode menus and the toolbar.
    std::int16_t gToolbarStyle = 2;
    std::int16_t gMode = 0;

    FileList gAniFiles;
    FileList gMergeFiles;

    // Replaced only by a read that got the whole file, so a failed read leaves the panels'
    // model in place. The list panels' models come from the batch reader and are not kept.
    // Shared with the preview, which reads it on a worker thread, and with a save in the
    // background, which only reads it too. The one change after reading, ApplyWriteRules once
    // a save is done, runs on the window's thread and touches header values, markers,
    // materials and texture names, never the frames and faces a preview worker reads.
    std::shared_ptr<SmfModel> loadedModel;

    WriteOptions SaveOptions() const { return WriteOptions{gVersion, gBump, gFaceType}; }
    void SetSaveOptions(const WriteOptions& options) {
        gVersion = options.gVersion;
        gBump = options.gBump;
        gFaceType = options.gFaceType;
    }
    DisplayOptions Display() const { return DisplayOptions{gToolbarStyle, gMode}; }
};

} // namespace quorvel
