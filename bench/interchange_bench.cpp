// Import and export of a model of 1,000,000 vertices: a grid cut into parts as large as a part
// may be, exported to each format and imported back through assimp.
//
//   build/bench/interchange_bench
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "interchange/export_model.h"
#include "interchange/import_model.h"

namespace quorvel {
namespace {

constexpr std::size_t kVertices = 1'000'000;
// A part's grid: 100 vertices a row, 128 rows, so that its 25,146 triangles stay within a part's
// 32,767 faces; 78 such parts and one of 16 rows make the million.
constexpr std::size_t kRow = 100;
// A full part holds 100 × 128 = 12,800 vertices, so its highest index, 12,799, fits the signed
// 16-bit corners of a face.
constexpr std::size_t kRows = 128;

// Parts of kRow-wide grids of squares, each a gentle wave, until a million vertices are made.
const SmfModel& MillionVertexModel() {
    // Built once, at the first call, and shared by both benchmarks, which call this before their
    // timed loops so that building stays out of the figures.
    static const SmfModel model = [] {
        SmfModel m;
        m.header = "C3DMODEL";
        m.version = 4;
        std::size_t left = kVertices;
        for (int p = 0; left > 0; ++p) {
            const std::size_t count = std::min(kRow * kRows, left);
            SmfPart part;
            part.name = "Tile" + std::to_string(p + 1);
            part.materialFactor = 1;
            SmfFrame frame;
            frame.vertices.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                const auto x = static_cast<float>(i % kRow);
                // Each part starts 128 rows after the one before, so the tiles lie in a line along
                // y; no faces join one tile's last row to the next tile's first.
                const auto y = static_cast<float>(i / kRow) + static_cast<float>(p) * static_cast<float>(kRows);
                frame.vertices.push_back(SmfVertex{x, y, std::sin(x * 0.1F) * std::cos(y * 0.1F), 0, 0, 1,
                                                   x / static_cast<float>(kRow), y / static_cast<float>(kRow)});
            }
            // count is a multiple of kRow, so the division gives whole rows. The last row and
            // column start no square: the last part's 16 rows give 15 × 99 squares, 2,970
            // triangles.
            for (std::size_t r = 0; r + 1 < count / kRow; ++r)
                for (std::size_t c = 0; c + 1 < kRow; ++c) {
                    // The square's corners are a, b beside it, d a row on and e beside d. Row 1,
                    // column 2 gives 102, 103, 202, 203 and the faces (102, 103, 203) and (102,
                    // 203, 202), both wound to face +z as the normals do.
                    const auto a = static_cast<std::int16_t>(r * kRow + c);
                    const auto b = static_cast<std::int16_t>(a + 1);
                    const auto d = static_cast<std::int16_t>(a + static_cast<std::int16_t>(kRow));
                    const auto e = static_cast<std::int16_t>(d + 1);
                    part.faces.push_back(SmfFace{a, b, e});
                    part.faces.push_back(SmfFace{a, e, d});
                }
            part.vertexCount = static_cast<std::int16_t>(count);
            part.frameCount = 1;
            // Must be read before the part is moved into the model below.
            part.faceCount = static_cast<std::int16_t>(part.faces.size());
            part.frames.push_back(std::move(frame));
            m.parts.push_back(std::move(part));
            left -= count;
        }
        m.partCount = static_cast<std::int16_t>(m.parts.size());
        return m;
    }();
    return model;
}

std::string BenchPath(const char* extension) {
    return std::string(QUORVEL_BENCH_DIR) + "/million" + extension;
}

// The benchmarks' argument is an index into this list, so a new extension also needs a wider
// DenseRange below.
const char* const kExtensions[] = {".glb", ".obj", ".stl", ".ply"};

void BM_Export(benchmark::State& state) {
    const char* extension = kExtensions[state.range(0)];
    const SmfModel& model = MillionVertexModel();
    for (auto _ : state) {
        const ExportResult result = ExportModel(model, BenchPath(extension), {});
        if (!result.ok())
            state.SkipWithError(result.fault.c_str());
    }
    state.SetLabel(extension);
    std::size_t vertices = 0;
    for (const SmfPart& part : model.parts)
        vertices += part.frames[0].vertices.size();
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(BenchPath(extension))) / 1e6;
}

void BM_Import(benchmark::State& state) {
    const char* extension = kExtensions[state.range(0)];
    const std::string path = BenchPath(extension);
    // Writes its own file, untimed, so that import can run without BM_Export before it.
    if (!ExportModel(MillionVertexModel(), path, {}).ok()) {
        state.SkipWithError("cannot write the model to import");
        return;
    }
    std::size_t vertices = 0;
    for (auto _ : state) {
        const ImportResult result = ImportModel(path);
        if (!result.ok()) {
            state.SkipWithError(result.fault.c_str());
            // Leaves the loop rather than the function, so the file is still removed below.
            break;
        }
        // Starts again at each pass, so the counter holds one import's vertices and not the sum of
        // all.
        vertices = 0;
        for (const SmfPart& part : result.model.parts)
            vertices += part.frames[0].vertices.size();
    }
    state.SetLabel(extension);
    state.counters["vertices"] = static_cast<double>(vertices);
    std::filesystem::remove(path);
}

#define QUORVEL_BENCHMARK(name) \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3)->ReportAggregatesOnly(true)

// DenseRange includes both ends: 0 to 3 runs all four extensions.
QUORVEL_BENCHMARK(BM_Export)->DenseRange(0, 3);
QUORVEL_BENCHMARK(BM_Import)->DenseRange(0, 3);

} // namespace
} // namespace quorvel

BENCHMARK_MAIN();
