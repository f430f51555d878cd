// Reading and writing speed of SMF models against the bare cost of their items: a baseline
// that only splits the bytes and parses each item with std::from_chars, and one that only
// formats the floats with std::to_chars. Also the reader's peak memory.
#include <benchmark/benchmark.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <new>
#include <random>

#include "model/read_file.h"
#include "model/write_steps.h"

namespace {

// Heap use of the whole program, for the reader's peak.
std::atomic<std::size_t> g_heapNow{0};
std::atomic<std::size_t> g_heapPeak{0};

} // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size + sizeof(std::max_align_t));
    if (!p)
        throw std::bad_alloc();
    *static_cast<std::size_t*>(p) = size;
    const std::size_t now = g_heapNow += size;
    std::size_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return static_cast<char*>(p) + sizeof(std::max_align_t);
}

void operator delete(void* p) noexcept {
    if (!p)
        return;
    void* block = static_cast<char*>(p) - sizeof(std::max_align_t);
    g_heapNow -= *static_cast<std::size_t*>(block);
    std::free(block);
}

void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

using namespace quorvel;

constexpr int kFrames = 100;
constexpr int kVertices = 10000; // 1,000,000 vertex lines in all

// One part of 100 frames of 10,000 vertices, values of seven significant digits.
SmfModel MakeModel() {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> mantissa(1000000, 9999999);
    std::uniform_int_distribution<int> exponent(-9, 0);
    std::uniform_int_distribution<int> sign(0, 1);
    // The single nearest to a decimal of seven digits, as a modelling program would write it.
    auto value = [&] {
        const std::string text =
            std::to_string(mantissa(random)) + "e" + std::to_string(exponent(random) - 6);
        float v = 0;
        std::from_chars(text.data(), text.data() + text.size(), v);
        return sign(random) ? -v : v;
    };
    SmfModel model;
    model.header = "C3DMODEL";
    model.version = 4;
    model.partCount = 1;
    SmfPart& part = model.parts.emplace_back();
    part.name = "BODY";
    part.vertexCount = kVertices;
    part.frameCount = kFrames;
    part.faceCount = 1;
    part.textureName = "body.bmp";
    part.frames.resize(kFrames);
    for (SmfFrame& frame : part.frames) {
        frame.vertices.resize(kVertices);
        for (SmfVertex& v : frame.vertices)
            v = SmfVertex{value(), value(), value(), value(), value(), value(), value(), value()};
    }
    part.faces.push_back(SmfFace{0, 1, 2});
    return model;
}

struct Fixture {
    SmfModel model = MakeModel();
    std::string text;
    std::string path;

    Fixture() {
        SmfModel copy = model;
        text = WriteModelText(copy, WriteOptions{4, 1, 1});
        path = (std::filesystem::temp_directory_path() / "quorvel-bench.smf").string();
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    ~Fixture() { std::filesystem::remove(path); }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

void BM_ReadModelFile(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        ReadResult read = ReadModelFile(f.path);
        if (!read.ok())
            state.SkipWithError(read.fault.c_str());
        benchmark::DoNotOptimize(read.model.parts.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

// The same read from bytes already in memory, as the baseline has them: the lexer and the
// model alone, without the copy out of the page cache into fresh memory.
void BM_ReadModelText(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        ReadResult read = ReadModelText(f.text);
        if (!read.ok())
            state.SkipWithError(read.fault.c_str());
        benchmark::DoNotOptimize(read.model.parts.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

void BM_SplitAndFromCharsBaseline(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        const char* p = f.text.data();
        const char* const end = p + f.text.size();
        double sum = 0;
        while (p < end) {
            const char* q = p;
            while (q < end && *q != ',' && *q != '\r' && *q != '\n')
                ++q;
            float value = 0;
            std::from_chars(p, q, value);
            sum += static_cast<double>(value);
            p = q + 1;
            if (p < end && p[-1] == '\r' && *p == '\n')
                ++p;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

void BM_WriteModel(benchmark::State& state) {
    Fixture& f = Data();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = WriteModelText(f.model, WriteOptions{kVersionV4a, 0, 1});
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void BM_ToCharsBaseline(benchmark::State& state) {
    const Fixture& f = Data();
    std::string buffer;
    for (auto _ : state) {
        buffer.clear();
        char digits[32];
        for (const SmfFrame& frame : f.model.parts[0].frames) {
            for (const SmfVertex& v : frame.vertices) {
                for (const float value : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) {
                    const auto result = std::to_chars(digits, digits + sizeof digits, value);
                    buffer.append(digits, result.ptr);
                    buffer.push_back(',');
                }
                buffer.append("\r\n");
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}

BENCHMARK(BM_ReadModelFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadModelText)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SplitAndFromCharsBaseline)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WriteModel)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ToCharsBaseline)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the speed of each run beside the console's report, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto found = run.counters.find("bytes_per_second");
            if (found != run.counters.end())
                speeds[run.benchmark_name()] = found->second.value / 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> speeds;
};

std::size_t ModelBytes(const SmfModel& model) {
    std::size_t bytes = sizeof model + model.parts.capacity() * sizeof(SmfPart);
    for (const SmfPart& part : model.parts) {
        bytes += part.frames.capacity() * sizeof(SmfFrame) + part.faces.capacity() * sizeof(SmfFace);
        for (const SmfFrame& frame : part.frames)
            bytes += frame.vertices.capacity() * sizeof(SmfVertex);
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Data();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // Peak heap of one read, against what it must hold: the file's bytes and the model.
    const std::size_t before = g_heapNow;
    g_heapPeak = before;
    std::size_t modelBytes = 0;
    {
        ReadResult read = ReadModelFile(Data().path);
        modelBytes = ModelBytes(read.model);
    }
    const double peak = static_cast<double>(g_heapPeak - before);
    const double needed = static_cast<double>(Data().text.size() + modelBytes);

    // The median of the repetitions, so that a busy moment of the machine counts less.
    auto speed = [&](const std::string& name) {
        const auto median = reporter.speeds.find(name + "/repeats:5_median");
        return median != reporter.speeds.end() ? median->second : reporter.speeds[name];
    };
    std::printf("\nfile: %.1f MB, 1,000,000 vertex lines\n", static_cast<double>(Data().text.size()) / 1e6);
    std::printf("reader:   %8.1f MB/s   baseline %8.1f MB/s   ratio %.2f (goal >= 0.70)\n",
                speed("BM_ReadModelFile"), speed("BM_SplitAndFromCharsBaseline"),
                speed("BM_ReadModelFile") / speed("BM_SplitAndFromCharsBaseline"));
    std::printf("  from memory: %8.1f MB/s                        ratio %.2f\n", speed("BM_ReadModelText"),
                speed("BM_ReadModelText") / speed("BM_SplitAndFromCharsBaseline"));
    std::printf("writer:   %8.1f MB/s   baseline %8.1f MB/s   ratio %.2f (goal >= 0.70)\n",
                speed("BM_WriteModel"), speed("BM_ToCharsBaseline"),
                speed("BM_WriteModel") / speed("BM_ToCharsBaseline"));
    std::printf("reader peak memory: %.1f MB for %.1f MB of file and model, ratio %.2f (goal <= 1.50)\n",
                peak / 1e6, needed / 1e6, peak / needed);
    benchmark::Shutdown();
    return 0;
}
