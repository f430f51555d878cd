/*
 * Draws one frame of a model, or all of them, into PNG files. RenderModel settles the options, the
 * frames and every output path first, and makes a painter only when nothing stands in the way;
 * then it paints and writes one picture at a time. Wrong options are thrown as RenderUsageFault,
 * while other refusals come back as an Outcome. CheckRenderOptions needs no model, so it can be
 * called before one is read.
 */
#include "cli/render_command.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <vector>

#include "io/atomic_file.h"
#include "io/utf8_path.h"
#include "preview/mesh.h"
#include "preview/preview_texts.h"
#include "render/png_file.h"
#include "render/render_model.h"

namespace quorvel {

namespace {

constexpr const char* kTitleRender = "Render error";
// CheckRenderOptions looks for this in the output's name and FramePath replaces it, so both must
// use the same text.
constexpr std::string_view kFramePlace = "{frame}";
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;
// Far past any screen; the context may allow less, which the renderer tells.
constexpr int kMostPixels = 16384;

// All of the text must be digits, with at most a minus sign in front: "12px" is refused, and so is
// a number too large for int. Negative numbers get through, so callers check the range themselves.
int Whole(std::string_view text, const std::string& fault) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        throw RenderUsageFault{fault};
    return value;
}

std::pair<int, int> Size(const RenderOptions& options) {
    if (!options.size)
        return {kDefaultWidth, kDefaultHeight};
    const std::string fault = "--size must be WIDTHxHEIGHT, each from 1 to " + std::to_string(kMostPixels);
    const std::string& text = *options.size;
    // Splits at the first x: "1280x720" gives 1280 and 720. A second x stays in the height, so
    // "1x2x3" fails when Whole reads "2x3".
    const std::size_t by = text.find_first_of("xX");
    if (by == std::string::npos)
        throw RenderUsageFault{fault};
    const int width = Whole(std::string_view(text).substr(0, by), fault);
    const int height = Whole(std::string_view(text).substr(by + 1), fault);
    if (width < 1 || height < 1 || width > kMostPixels || height > kMostPixels)
        throw RenderUsageFault{fault};
    return {width, height};
}

// Angles are not wrapped: 450 is passed on as 450. The limit of a million applies in both
// directions.
float Degrees(const std::optional<std::string>& text, const char* option, float otherwise) {
    if (!text)
        return otherwise;
    double value = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size() || !std::isfinite(value) || std::abs(value) > 1e6)
        throw RenderUsageFault{std::string(option) + " must be a number of degrees"};
    return static_cast<float>(value);
}

// A number from 1 to count, as a position from 0.
int Numbered(const std::string& option, const std::string& text, std::size_t count) {
    // Frames and parts count from 1 on the command line and from 0 inside: "3" of 5 gives 2. With
    // a count of 0 every number is refused.
    const std::string fault = option + " must be a number from 1 to " + std::to_string(count);
    const int number = Whole(text, fault);
    if (number < 1 || static_cast<std::size_t>(number) > count)
        throw RenderUsageFault{fault};
    return number - 1;
}

// The output's name for frame (from 0) of frames: "{frame}" becomes the frame's number, with
// leading zeros so that the files sort in frame order.
std::string FramePath(const std::string& output, int frame, int frames) {
    std::string number = std::to_string(frame + 1);
    // Padded to the width of the last number: frame 4 of 120 is "5" and becomes "005". frame must
    // be below frames, or the unsigned subtraction could wrap around.
    number.insert(0, std::to_string(frames).size() - number.size(), '0');
    std::string path = output;
    // The search goes on behind the number just put in, so every place in the name is filled. A
    // name without one comes back unchanged.
    for (std::size_t at = path.find(kFramePlace); at != std::string::npos;
         at = path.find(kFramePlace, at + number.size()))
        path.replace(at, kFramePlace.size(), number);
    return path;
}

// Whether path names the file at other, by whatever spelling or link.
bool SameFile(const std::string& path, const std::string& other) {
    std::error_code error;
    try {
        // With an error code, file system faults give false instead of throwing. An output that
        // does not exist yet therefore counts as a different file, as it should.
        return std::filesystem::equivalent(PathFromUtf8(path), PathFromUtf8(other), error);
    } catch (const std::exception&) {
        return false;
    }
}

bool Exists(const std::string& path) {
    std::error_code error;
    try {
        // A path that cannot be examined counts as not there, the same answer as in the catch
        // below.
        return std::filesystem::exists(PathFromUtf8(path), error);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

void CheckRenderOptions(const RenderOptions& options) {
    if (options.output.empty())
        throw RenderUsageFault{"render needs -o OUTPUT.png"};
    if (options.frame && options.allFrames)
        throw RenderUsageFault{"--frame and --all-frames exclude each other"};
    if (options.allFrames && options.output.find(kFramePlace) == std::string::npos)
        throw RenderUsageFault{"--all-frames needs {frame} in the output's name, e.g. walk_{frame}.png"};
    // Called only for what they throw; the results are dropped, so the 0 given as default for the
    // angles has no effect.
    Size(options);
    Degrees(options.yaw, "--yaw", 0);
    Degrees(options.pitch, "--pitch", 0);
}

Outcome RenderModel(const SmfModel& model, const std::string& modelPath, const RenderOptions& options) {
    // Repeated here so that a caller who skipped the check gets the same usage faults, before any
    // work on the mesh.
    CheckRenderOptions(options);
    PictureRequest request;
    std::tie(request.width, request.height) = Size(options);
    request.yaw = Degrees(options.yaw, "--yaw", kThreeQuarterYaw);
    request.pitch = Degrees(options.pitch, "--pitch", kThreeQuarterPitch);
    request.wireframe = options.wireframe;

    const RenderableModel renderable = MakeRenderable(model, modelPath, 0);
    // Refused before a context is made: the buffers OpenGL would be handed cannot hold it.
    if (!GlCanHold(renderable.layout.CornerCount()))
        return Refusal(TooLargeToDrawText(renderable.layout.CornerCount()), kTitleRender);
    // At least 1, so a model that reports no frames is still drawn once and "--frame 1" is
    // accepted for it.
    const int frames = std::max(renderable.layout.frameCount, 1);
    // Without --part, request.part is left as PictureRequest sets it.
    if (options.part)
        request.part = static_cast<std::size_t>(Numbered("--part", *options.part, model.parts.size()));
    std::vector<int> drawn;
    if (options.allFrames) {
        for (int frame = 0; frame < frames; ++frame)
            drawn.push_back(frame);
    } else {
        // Without --frame or --all-frames the first frame is drawn.
        drawn.push_back(options.frame ? Numbered("--frame", *options.frame, static_cast<std::size_t>(frames)) : 0);
    }

    std::vector<std::string> paths;
    // paths[i] belongs to drawn[i], which the painting loop relies on. All names are worked out
    // before the first picture, so the two checks below cover the whole run.
    for (const int frame : drawn)
        paths.push_back(FramePath(options.output, frame, frames));
    // A picture written over the model would lose it: "-o" is easily given the wrong name.
    for (const std::string& path : paths)
        if (SameFile(path, modelPath))
            return Refusal("Not replacing the model it draws\r\n" + path);
    // Kept files are looked for before anything is drawn: then nothing at all is written.
    if (options.existing == ExistingFiles::Keep)
        for (const std::string& path : paths)
            if (Exists(path))
                return NotReplacing(path);

    std::string fault;
    // Made only after the checks on paths and numbers, so a run they refuse never asks for a
    // graphics context.
    const std::unique_ptr<ModelPainter> painter = ModelPainter::Create(ContextSource::Any, fault);
    if (painter == nullptr)
        return Refusal(fault, kTitleRender);
    // The model is handed over once; from one picture to the next only request.frame changes.
    if (!painter->SetModel(renderable, fault))
        return Refusal(fault, kTitleRender);
    std::vector<std::string> written;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        request.frame = drawn[i];
        const std::optional<RgbaImage> picture = painter->Paint(model, renderable, request, fault);
        if (!picture) {
            // Pictures finished before the failure stay on disk, and the outcome names them.
            // Moving written is fine because the function returns straight after.
            Outcome outcome = Refusal(fault, kTitleRender);
            outcome.written = std::move(written);
            return outcome;
        }
        // Each picture is saved before the next is painted, so only one is held in memory however
        // many frames there are.
        if (const WriteResult result = WriteFileAtomically(paths[i], EncodePng(*picture)); !result)
            return CannotWrite(paths[i], result.fault, std::move(written));
        written.push_back(paths[i]);
    }
    // The flag follows the number of pictures, not the option: --all-frames on a model with one
    // frame counts as a single file.
    return SavedFiles(std::move(written), drawn.size() > 1);
}

} // namespace quorvel
