// Pictures drawn without a window, for models of 10^4, 10^5 and 10^6 triangles, on whatever
// the offscreen context draws with (Mesa's llvmpipe on a machine without a GPU):
// - Thumbnail: the thumbnailer's whole work for one 256-pixel thumbnail of a model file, from
//   reading the file and making the context to the PNG written, as a file manager pays it.
// - RenderFrame: one 800x600 picture of a model already read, with the context made: the
//   frame's arrays, the drawing and the read-back, as each frame of --all-frames costs.
// - EncodePng: a drawn picture written as a PNG file's bytes, compressed and stored.
// - RenderCommand: quorvel-cli render of the file, whole, in this process.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "bench/sheet_model.h"
#include "cli/cli.h"
#include "io/atomic_file.h"
#include "model/write_steps.h"
#include "platform/settings_store.h"
#include "render/png_file.h"
#include "render/render_model.h"
#include "thumbnailer/thumbnailer.h"

namespace {

using namespace quorvel;

// The sheet as a model file in the build folder, written once for each size.
const std::string& ModelFile(std::int64_t triangles) {
    static std::map<std::int64_t, std::string> files;
    std::string& path = files[triangles];
    if (path.empty()) {
        SmfModel model = *MakeSheetModel(triangles);
        for (std::size_t p = 0; p < model.parts.size(); ++p)
            model.parts[p].name = "Sheet" + std::to_string(p + 1);
        path = std::string(QUORVEL_BENCH_DIR) + "/render_sheet_" + std::to_string(triangles) + ".smf";
        WriteOptions options;
        options.gVersion = OutputVersion::V4;
        WriteFileAtomically(path, WriteModelText(model, options));
    }
    return path;
}

std::string Output(const char* name) {
    return std::string(QUORVEL_BENCH_DIR) + "/" + name;
}

void BM_Thumbnail(benchmark::State& state) {
    const std::string& file = ModelFile(state.range(0));
    const std::string out = Output("render_bench_thumbnail.png");
    for (auto _ : state) {
        std::ostringstream said;
        if (RunThumbnailer({"-s", "256", file, out}, said, said) != 0) {
            state.SkipWithError(said.str().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RenderFrame(benchmark::State& state) {
    const auto model = MakeSheetModel(state.range(0));
    std::string fault;
    const auto painter = ModelPainter::Create(ContextSource::Any, fault);
    if (painter == nullptr) {
        state.SkipWithError(fault.c_str());
        return;
    }
    const RenderableModel renderable = MakeRenderable(*model, {}, 0);
    if (!painter->SetModel(renderable, fault)) {
        state.SkipWithError(fault.c_str());
        return;
    }
    PictureRequest request;
    for (auto _ : state) {
        const std::optional<RgbaImage> image = painter->Paint(*model, renderable, request, fault);
        if (!image) {
            state.SkipWithError(fault.c_str());
            return;
        }
        benchmark::DoNotOptimize(image->pixels.data());
        request.frame = 1 - request.frame;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(painter->Description());
}

// A picture of the 10^5 sheet at width by height, written as a PNG file's bytes: compressed
// (state.range(2) 1) as thumbnails and renders are, or stored, for the cost compression adds.
void BM_EncodePng(benchmark::State& state) {
    const auto model = MakeSheetModel(100'000);
    std::string fault;
    const auto painter = ModelPainter::Create(ContextSource::Any, fault);
    const RenderableModel renderable = MakeRenderable(*model, {}, 0);
    if (painter == nullptr || !painter->SetModel(renderable, fault)) {
        state.SkipWithError(fault.c_str());
        return;
    }
    PictureRequest request;
    request.width = static_cast<int>(state.range(0));
    request.height = static_cast<int>(state.range(1));
    const std::optional<RgbaImage> image = painter->Paint(*model, renderable, request, fault);
    if (!image) {
        state.SkipWithError(fault.c_str());
        return;
    }
    const bool compressed = state.range(2) != 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string png = compressed ? EncodePng(*image) : StoredPng(*image);
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

// Settings with nothing stored: render reads none.
class NoSettings final : public SettingsStore {
public:
    std::string Get(const std::string& /*section*/, const std::string& /*key*/,
                    const std::string& defaultText) const override {
        return defaultText;
    }
    void Set(const std::string& /*section*/, const std::string& /*key*/, const std::string& /*text*/) override {}
};

void BM_RenderCommand(benchmark::State& state) {
    const std::string& file = ModelFile(state.range(0));
    const std::string out = Output("render_bench_render.png");
    NoSettings settings;
    for (auto _ : state) {
        std::ostringstream said;
        if (RunCli({"render", file, "-o", out, "-q"}, said, said, settings) != 0) {
            state.SkipWithError(said.str().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_Thumbnail)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderFrame)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EncodePng)
    ->Args({256, 256, 1})
    ->Args({256, 256, 0})
    ->Args({800, 600, 1})
    ->Args({800, 600, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_RenderCommand)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
