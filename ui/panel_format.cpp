/*
 * Shows the statistics of one loaded model and writes copies of it, in its own format through Save
 * or in another one through Export. A model is displayed by Show; where QUORVEL_IMPORT is set,
 * Import reads one from another format and hands it to Loaded. Statistics, Save and Export then
 * all read it through Model(). Two members travel with the model: m_title, the name Save writes
 * under, and m_images, the pictures that Save puts beside the copy of an imported model. Reset
 * drops both, so that neither ends up with a later model.
 */
#include "ui/panel_format.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "interchange/export_model.h"
#include "io/atomic_file.h"
#include "io/file_bytes.h"
#include "io/path_names.h"
#include "io/utf8_path.h"
#include "model/read_file.h"
#include "operations/format.h"
#include "operations/output_names.h"
#include "platform/qt_file_chooser.h"
#include "platform/qt_prompter.h"
#include "preview/preview_texts.h"

namespace quorvel {

namespace {

// Entry k captions the value in m_lblStats[k]: the order must match kStartValues and the indices
// that FillFormatStats writes to.
constexpr std::array<const char*, 7> kCaptions{"File Name", "SMF Version", "Part Count", "Verticies",
                                               "Faces",     "Frame Count", "Animated"};
// Only the constructor shows these. Reset blanks rows 1 to 6 and does not put the zeros back.
constexpr std::array<const char*, 7> kStartValues{"*.SMF", "0", "0", "0", "0", "0", "- -"};

// The formats that File > Export writes, the first the one proposed.
constexpr const char* kExportFilters =
    "glTF binary (*.glb);;glTF with its .bin (*.gltf);;Wavefront OBJ (*.obj);;"
    "STL (*.stl);;PLY (*.ply)";

// The folder part of a path; empty for a bare name.
std::string FolderOf(const std::string& path) {
    const std::string name = FileNameFromPath(path);
    // The cut keeps the separator, which then goes unless it is all there is: "models/ship.smf"
    // gives "models/" and then "models", while "/ship.smf" stays "/", the root.
    std::string folder = path.substr(0, path.size() - name.size());
    if (folder.size() > 1)
        folder.pop_back();
    return folder;
}

} // namespace

// Builds seven rows of caption and value, 360 twips apart from 360 for row 0 to 2520 for row 6,
// and then the two buttons. The row number is also the suffix of both object names and the index
// in both label arrays.
FormatPanel::FormatPanel(PanelHost& host, TwipsLayout& layout, QWidget* parent)
    : ModelPanel(0, host, parent) {
    for (int k = 0; k < 7; ++k) {
        const auto at = static_cast<std::size_t>(k);
        auto* caption = new QLabel(QString::fromLatin1(kCaptions[at]), this);
        caption->setObjectName(QStringLiteral("lblFormat_%1").arg(k));
        caption->setFont(PanelFont());
        layout.Place(caption, {240, 360 + 360 * k, 1155, 240});
        m_lblFormat[at] = caption;

        auto* value = new QLabel(QString::fromLatin1(kStartValues[at]), this);
        value->setObjectName(QStringLiteral("lblStats_%1").arg(k));
        value->setFont(PanelFont());
        MakeValueLabel(value);
        layout.Place(value, {1515, 360 + 360 * k, 1995, 240});
        caption->setBuddy(value);
        m_lblStats[at] = value;
    }

    m_cmdFormat = MakeOpenAndSave(QStringLiteral("cmdFormat"), layout);
}

// Any model can be shown here, so the answer is always true; RipPanel answers false for one that
// is not animated.
bool FormatPanel::Show(const std::string& path) {
    SetTitle(FileNameFromPath(path), path);
    FillFormatStats();
    return true;
}

// Title and path come separately because m_title keeps the name for WriteFormat, which therefore
// never depends on what the label displays. Reset passes an empty path with a title that stands
// for no file.
void FormatPanel::SetTitle(const std::string& title, const std::string& path) {
    m_title = title;
    ShowFileName(m_lblStats[0], path);
}

void FormatPanel::FillFormatStats() {
    // The quorvel:: is needed: inside the class the bare name finds this method, which takes no
    // argument, and hides the free function.
    const FormatStats stats = quorvel::FillFormatStats(Model());
    m_lblStats[1]->setText(QString::number(stats.version));
    m_lblStats[2]->setText(QString::number(stats.partCount));
    m_lblStats[3]->setText(QString::number(stats.vertices));
    m_lblStats[4]->setText(QString::number(stats.faces));
    m_lblStats[5]->setText(QString::number(stats.frames));
    m_lblStats[6]->setText(stats.animated ? QStringLiteral("Yes") : QStringLiteral("No"));
}

// Works in four steps whose order matters: ask about the images, write the model, bring the model
// in memory in line with the copy, write the images. A Cancel in the first step leaves the disk
// untouched.
void FormatPanel::Save() {
    const WriteOptions options = m_host.State().SaveOptions();
    const std::string folder = OutputFolder();
    const SmfModel& model = Model();
    // An imported model's embedded images go beside its copy, which names them. Whether to
    // replace ones already there is asked before anything is written, as the model's own is.
    std::vector<const EmbeddedImage*> images;
    // With asking switched off this starts true, so the loop below puts no question and takes
    // every image.
    bool replaceAll = !m_host.State().askBeforeReplacing;
    for (const EmbeddedImage& image : m_images) {
        std::error_code error;
        // The overload with an error code returns false where the other would throw, so a failed
        // lookup counts as no file being there.
        if (!replaceAll && std::filesystem::exists(PathFromUtf8(PathInFolder(folder, image.fileName)), error)) {
            // Cancel gives up the whole save, Skip leaves out this one image, ReplaceAll ends the
            // questions for the rest, and any other answer replaces this image and asks again at
            // the next.
            const ReplaceAnswer answer = AskReplace(m_host, ReplaceQuestion{image.fileName, false, true});
            if (answer == ReplaceAnswer::Cancel)
                return;
            if (answer == ReplaceAnswer::Skip)
                continue;
            replaceAll = answer == ReplaceAnswer::ReplaceAll;
        }
        // These point into m_images, so that vector must not change until the last image is
        // written.
        images.push_back(&image);
    }
    // The callback borrows the locals by reference and therefore must have ended by the time
    // RunSave returns.
    const Outcome outcome =
        RunSave(m_host, LineCount(model), {ShownPath()}, [&](const ReplaceRules& rules, const WriteControl& control) {
            return WriteFormat(m_title, model, options, folder, rules, control);
        });
    // The model takes what was written only when the whole save went through.
    if (!outcome.done)
        return;
    ApplyWriteRules(Model(), options);
    // The first image that fails ends the loop with a message; the model's copy and the images
    // before it stay on disk.
    for (const EmbeddedImage* image : images) {
        if (const WriteResult written = WriteFileAtomically(PathInFolder(folder, image->fileName), image->png);
            !written) {
            m_host.Messages().Show(CannotWrite(image->fileName, written.fault).message);
            return;
        }
    }
}

// Only the first path counts, so the list must not be empty. What passes StartsLikeSmf is opened;
// anything else is imported, or ignored where QUORVEL_IMPORT is off.
void FormatPanel::Dropped(const std::vector<std::string>& paths) {
    if (StartsLikeSmf(paths.front())) {
        OpenPath(paths.front());
        return;
    }
#if QUORVEL_IMPORT
    // As the dialog does: the outputs go beside the file.
    MoveCurrentFolderTo(QString::fromStdString(paths.front()));
    Import(paths.front());
#endif
}

// Without the import library (the Windows build) no file of another format is dropped and File >
// Import is not on the menu.
#if QUORVEL_IMPORT
void FormatPanel::Import(const std::string& path) {
    // A file of 4 << 20 = 4194304 bytes or more is read in the background.
    const JobPlan plan{"Importing...", FileSize(path) >= kBusyFromBytes};
    JobResult<ImportResult> job = RunJob(
        m_host.Jobs(), plan, path,
        [](const std::string& file, std::stop_token stop, const ProgressTeller& tell) {
            ImportOptions options;
            options.stop = std::move(stop);
            // The importer reports a fraction and the teller wants a count and a total: 0.25
            // becomes 250 of 1000.
            options.progress = [&tell](double done) { tell(static_cast<std::uint64_t>(done * 1000), 1000); };
            return ImportModel(file, options);
        });
    // A cancel can show in the job or in the result that ImportModel gave back, so both are looked
    // at before any fault is.
    if (job.cancelled || (job.result && job.result->cancelled))
        return; // the loaded model and the panels stay as they were
    if (!job.fault.empty()) {
        ShowJobFault(m_host, job.fault, kTitleReadError);
        return;
    }
    ImportResult& imported = *job.result;
    if (!imported.ok()) {
        m_host.Messages().Show(
            Message{imported.fault + "\r\n" + path, kTitleReadError, MessageIcon::Information});
        return;
    }
    Loaded(std::move(imported.model), path);
    m_images = std::move(imported.images); // after the reset that Loaded makes
}
#endif

// Writes the model without altering it: unlike Save, it applies no write rules afterwards.
void FormatPanel::Export() {
    const std::string& source = ShownPath();
    if (source.empty()) {
        m_host.Messages().Show(Message{"No File Selected", kTitleNote, MessageIcon::Information});
        return;
    }
    std::string stem = FileNameFromPath(source);
    // Only the last extension goes, so "hull.v2.smf" proposes "hull.v2.glb". A name whose only dot
    // comes first, such as ".smf", keeps it and proposes ".smf.glb".
    if (const std::size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0)
        stem.resize(dot);
    const std::optional<std::string> path =
        m_host.Chooser().SaveOne(FileFilter{"Export Model", kExportFilters}, stem + ".glb");
    if (!path)
        return;
    ExportOptions options;
    options.textureFolder = FolderOf(source); // the textures lie beside the model
    // The export reads the model while the window waits for it: nothing changes the model then.
    const SmfModel& model = Model();
    const JobPlan plan{"Exporting...", LineCount(model) >= kBusyFromLines};
    // The callback uses neither the stop token nor the progress teller, so an export that has
    // begun runs to its end.
    JobResult<ExportResult> job =
        RunJob(m_host.Jobs(), plan, *path,
               [&model, &options](const std::string& file, std::stop_token, const ProgressTeller&) {
                   return ExportModel(model, file, options);
               });
    if (!job.fault.empty()) {
        ShowJobFault(m_host, job.fault, kTitleNotSaved);
        return;
    }
    if (!job.result)
        return;
    const ExportResult& exported = *job.result;
    if (!exported.ok()) {
        m_host.Messages().Show(Message{exported.fault, kTitleNotSaved, MessageIcon::Exclamation});
        return;
    }
    // An export may write several files, such as a .gltf with its .bin: the host is told of them
    // all, the message names just the one the user chose.
    std::vector<std::string> names;
    for (const std::string& written : exported.written)
        names.push_back(FileNameFromPath(written));
    m_host.Saved(names, FolderOf(*path));
    std::string text = "Exported as : " + FileNameFromPath(*path) + " !";
    if (exported.skippedFaces > 0)
        text += "\r\n" + SkippedFacesText(exported.skippedFaces);
    m_host.Messages().Show(Message{text, kTitleDone, MessageIcon::Information});
}

void FormatPanel::Reset() {
    m_images.clear();
    SetTitle(std::string(kNoFileName), {});
    for (std::size_t k = 1; k < m_lblStats.size(); ++k)
        m_lblStats[k]->clear();
    Forget();
}

} // namespace quorvel
