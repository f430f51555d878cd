/*
 * Turns other programs' models into SMF files and SMF files into other formats, one FILE per run.
 * RunInterchange picks the direction. Either way the input is read first, then the paths to be
 * written are gathered and put to KeepsExisting, and writing starts only when it lets them all
 * pass. Mistakes on the command line are thrown as InterchangeUsageFault, while failed reads and
 * writes are told through run.fault and end with kExitRefused. The caller must have set run.fault,
 * and run.out and run.err, before the run starts.
 */
#include "cli/interchange_commands.h"

#include <charconv>
#include <cmath>

#include "cli/cli.h"
#include "interchange/export_model.h"
#if QUORVEL_IMPORT
#include "interchange/import_model.h"
#endif
#include "io/atomic_file.h"
#include "io/file_bytes.h"
#include "io/path_names.h"
#include "model/read_file.h"
#include "operations/output_names.h"
#include "preview/preview_texts.h"

namespace quorvel {

namespace {

// An option that was not given stays nullopt, so each caller chooses its own default. The whole
// text must be the number: for "24fps" from_chars stops after "24", end falls short of the text's
// end and the option is refused. The bounds should be whole numbers, since the message prints them
// as int.
std::optional<double> Number(const std::optional<std::string>& text, const char* option, double low, double high) {
    if (!text)
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    // from_chars also reads "nan" and "inf". A NaN compares false with both bounds, so without
    // isfinite it would pass the range check.
    if (ec != std::errc() || end != text->data() + text->size() || !std::isfinite(value) || value < low || value > high)
        throw InterchangeUsageFault{std::string(option) + " must be a number from " + std::to_string(static_cast<int>(low)) +
                                    " to " + std::to_string(static_cast<int>(high))};
    return value;
}

// The reference points into run.files and lasts only as long as run does. No file and several
// files are refused alike.
const std::string& SingleFile(const InterchangeRun& run) {
    if (run.files.size() != 1)
        throw InterchangeUsageFault{run.command + " takes one FILE"};
    return run.files.front();
}

// The folder part of a path, without its last separator; empty for a bare name.
std::string FolderOf(const std::string& path) {
    const std::string name = FileNameFromPath(path);
    std::string folder = path.substr(0, path.size() - name.size());
    // A lone separator is the root and stays: "/cube.obj" gives "/", since an empty result stands
    // for a bare name. "models/cube.obj" gives "models".
    if (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// Only the last extension goes, so "walk.v2.fbx" gives "walk.v2". A dot in first place is part of
// the name, so ".cube" stays whole.
std::string StemOf(const std::string& path) {
    std::string name = FileNameFromPath(path);
    if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

// Whether any of paths is there already, when they are to be kept: then nothing is written.
bool KeepsExisting(const InterchangeRun& run, const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        // The first refused path is told and ends the search. The caller has only to return,
        // without a second message.
        if (const std::optional<Outcome> refused = RefuseExisting(FolderOf(path), {FileNameFromPath(path)}, run.existing)) {
            run.fault(path, 0, refused->message.title, "Not replacing existing file");
            return true;
        }
    }
    return false;
}

#if QUORVEL_IMPORT
// Files from this size up tell how far their reading has come, with --verbose.
constexpr std::uint64_t kProgressBytes = 4U << 20U;

int Import(const InterchangeRun& run) {
    const std::string& input = SingleFile(run);
    ImportOptions options;
    // Left unset when --fps is missing, unlike the scale, so ImportModel can tell that no rate was
    // asked for.
    options.fps = Number(run.fps, "--fps", 1, 1000);
    options.scale = Number(run.scale, "--scale", -1e6, 1e6).value_or(1.0);
    // Zero lies within the range that Number accepts, so it needs a check of its own. Negative
    // scales are let through.
    if (options.scale == 0)
        throw InterchangeUsageFault{"--scale must not be 0"};
    const std::string output = run.output.value_or(PathInFolder(run.outDir, StemOf(input) + ".smf"));

    int told = 0;
    if (run.verbose && FileSize(input) >= kProgressBytes)
        options.progress = [&](double done) {
            // One line at most for each tenth: 0.37 gives tenth 3 and prints 30%, and 0.39 then
            // prints nothing. The callback holds told, input and run by reference, all of which
            // outlive the ImportModel call below.
            const int tenth = static_cast<int>(done * 10);
            if (tenth > told) {
                told = tenth;
                *run.err << input << ": " << tenth * 10 << "%\n";
            }
        };
    ImportResult imported = ImportModel(input, options);
    if (!imported.ok()) {
        run.fault(input, 0, kTitleReadError, imported.fault);
        return kExitRefused;
    }
    const std::string folder = FolderOf(output);
    // The model's path comes first and the images follow in their order, so image i is written to
    // paths[i + 1]. The loop that writes the images relies on this.
    std::vector<std::string> paths = {output};
    for (const EmbeddedImage& image : imported.images)
        paths.push_back(PathInFolder(folder, image.fileName));
    if (KeepsExisting(run, paths))
        return kExitRefused;

    const WriteResult written = WriteFileAtomically(output, WriteModelText(imported.model, run.options));
    if (!written) {
        run.fault(output, 0, kTitleNotSaved, "Cannot write file: " + written.fault);
        return kExitRefused;
    }
    // The model is already on disk here. An image that cannot be written ends the run as refused,
    // with the model and the images before it left in place.
    for (std::size_t i = 0; i < imported.images.size(); ++i) {
        if (const WriteResult image = WriteFileAtomically(paths[i + 1], imported.images[i].png); !image) {
            run.fault(paths[i + 1], 0, kTitleNotSaved, "Cannot write file: " + image.fault);
            return kExitRefused;
        }
    }
    if (!run.quiet)
        *run.out << "Saved as : " << output << " !\n";
    // Independent of quiet: with both set, the notes and paths are still printed and only the
    // "Saved as" line is dropped.
    if (run.verbose) {
        for (const std::string& note : imported.notes)
            *run.out << input << ": " << note << '\n';
        for (const std::string& path : paths)
            *run.out << path << '\n';
    }
    return kExitDone;
}

#else
// A build without assimp (the cross build for Windows) exports, but cannot read other formats.
int Import(const InterchangeRun& run) {
    run.fault({}, 0, kTitleNote, "this quorvel-cli was built without assimp and cannot import models");
    return kExitRefused;
}
#endif

int Export(const InterchangeRun& run) {
    const std::string& input = SingleFile(run);
    // Import can make up a name for its output, but here the ending of OUTPUT chooses the format,
    // so there is nothing to fall back on.
    if (!run.output)
        throw InterchangeUsageFault{"export needs -o OUTPUT"};
    const std::string& output = *run.output;
    const std::optional<ExportFormat> format = ExportFormatOf(output);
    if (!format)
        throw InterchangeUsageFault{"OUTPUT must end in .gltf, .glb, .obj, .stl or .ply"};
    // The two glTF forms share their option rules: they take --fps and refuse --frame, and the
    // other three formats do the reverse.
    const bool gltf = *format == ExportFormat::Gltf || *format == ExportFormat::Glb;
    if (gltf && run.frame)
        throw InterchangeUsageFault{"--frame applies to .obj, .stl and .ply; glTF takes every frame"};
    if (!gltf && run.fps)
        throw InterchangeUsageFault{"--fps applies to .gltf and .glb"};
    ExportOptions options;
    options.fps = Number(run.fps, "--fps", 1, 1000).value_or(24.0);
    options.textureFolder = FolderOf(input);

    ReadResult read = ReadModelFile(input);
    if (!read.ok()) {
        run.fault(input, read.line, kTitleReadError, ReadFaultLine(read));
        return kExitRefused;
    }
    const int frames = FrameCount(read.model);
    // The upper limit is known only once the model is read, so this usage fault comes later than
    // the others, though still before anything is written. The frame is passed on counted from 1,
    // as typed.
    if (run.frame) {
        int frame = 0;
        const auto [end, ec] = std::from_chars(run.frame->data(), run.frame->data() + run.frame->size(), frame);
        if (ec != std::errc() || end != run.frame->data() + run.frame->size() || frame < 1 || frame > frames)
            throw InterchangeUsageFault{"--frame must be a number from 1 to " + std::to_string(frames)};
        options.frame = frame;
    }
    std::vector<std::string> paths = {output};
    // Companion files share the output's folder and stem: "out/cube.gltf" also claims
    // "out/cube.bin". In this function paths serves only the check for existing files, so a
    // companion left out of it would not be looked for.
    const std::string besideStem = PathInFolder(FolderOf(output), StemOf(output));
    if (*format == ExportFormat::Gltf)
        paths.push_back(besideStem + ".bin");
    if (*format == ExportFormat::Obj)
        paths.push_back(besideStem + ".mtl");
    if (KeepsExisting(run, paths))
        return kExitRefused;

    const ExportResult exported = ExportModel(read.model, output, options);
    if (!exported.ok()) {
        run.fault(input, 0, kTitleNotSaved, exported.fault);
        return kExitRefused;
    }
    if (!run.quiet) {
        *run.out << "Exported as : " << output << " !";
        if (exported.skippedFaces > 0)
            *run.out << " (" << SkippedFacesText(exported.skippedFaces) << ')';
        *run.out << '\n';
    }
    if (run.verbose) {
        for (const std::string& note : exported.notes)
            *run.out << input << ": " << note << '\n';
        // Lists what ExportModel reports as written, not the paths gathered above for the check.
        for (const std::string& path : exported.written)
            *run.out << path << '\n';
    }
    return kExitDone;
}

} // namespace

// Any command other than "import" is run as an export, so the caller must let only these two words
// through.
int RunInterchange(const InterchangeRun& run) {
    return run.command == "import" ? Import(run) : Export(run);
}

} // namespace quorvel
