// The preview's work for a model of 10^5 and 10^6 triangles: laying out the faces (once, when
// a model opens), making the positions and normals of a frame (at every frame change), and
// drawing a frame on the display's OpenGL, which under Xvfb is Mesa's software renderer.
// Run it on a display: `xvfb-run -a build/bench/preview_bench`.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QOpenGLContext>
#include <cmath>
#include <memory>

#include "bench/sheet_model.h"
#include "preview/ground.h"
#include "preview/mesh.h"
#include "viewer/preview_view.h"

namespace {

using namespace quorvel;

void BM_LayOutMesh(benchmark::State& state) {
    const auto model = MakeSheetModel(state.range(0));
    for (auto _ : state) {
        MeshLayout layout = LayOutMesh(*model);
        benchmark::DoNotOptimize(layout.corners.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_BuildFrame(benchmark::State& state) {
    const auto model = MakeSheetModel(state.range(0));
    const MeshLayout layout = LayOutMesh(*model);
    int frame = 0;
    for (auto _ : state) {
        FrameArrays arrays = BuildFrame(*model, layout, frame);
        frame = 1 - frame;
        benchmark::DoNotOptimize(arrays.positions.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// One frame drawn into the view's picture and read back, as a 1280 × 720 window shows it.
void Draw(benchmark::State& state, bool changeFrame) {
    const auto model = MakeSheetModel(state.range(0));
    auto prepared = std::make_shared<PreparedModel>();
    prepared->model = model;
    prepared->layout = LayOutMesh(*model);
    prepared->ground = MakeGround(prepared->layout.bounds);
    const std::array<FrameArrays, 2> frames{BuildFrame(*model, prepared->layout, 0),
                                            BuildFrame(*model, prepared->layout, 1)};
    PreviewView view(nullptr);
    view.resize(1280, 720);
    view.show();
    view.SetModel(prepared, frames[0]);
    benchmark::DoNotOptimize(view.grabFramebuffer()); // the upload of the whole model
    if (!view.Usable()) {
        state.SkipWithError("no OpenGL 3.3 here");
        return;
    }
    std::size_t frame = 0;
    for (auto _ : state) {
        if (changeFrame) {
            frame = 1 - frame;
            view.SetFrame(frames[frame]);
        } else {
            view.update();
        }
        benchmark::DoNotOptimize(view.grabFramebuffer());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetLabel(view.Renderer().toStdString());
}

void BM_Draw(benchmark::State& state) {
    Draw(state, false);
}

// A frame change: the new positions and normals uploaded, then drawn.
void BM_DrawNextFrame(benchmark::State& state) {
    Draw(state, true);
}

BENCHMARK(BM_LayOutMesh)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildFrame)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawNextFrame)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
