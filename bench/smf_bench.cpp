// Reading and writing speed of SMF models, on one thread and on eight, beside yardsticks run
// on the same model in the same process:
//   b                read the file into fresh memory, split it at commas and line ends and
//                    std::from_chars every number into fresh arrays;
//   b, reused        the same into arrays kept from the run before;
//   fast_float       b with fast_float::from_chars;
//   tinyobjloader    the same model as an OBJ file, read by tinyobjloader;
//   to_chars         every number of the model formatted by std::to_chars, in the general
//                    form with seven digits and a capital E, and in the shortest form, into a
//                    reused buffer.
// Beside them the limits of the machine (read() from the page cache, a memchr scan, write()
// plus fsync, dd conv=fsync) and whole processes pinned to one core against the same work on
// one thread in this process, read into fresh pages, and against a fresh process on one
// thread. Then, for models of about 10 MB, 100 MB and 1 GB (the other two generated in the
// build folder and removed after), the read, the write into a file and the format on one
// thread and on eight, the peak heap of a read and of a write against the file and the model,
// and how far apart the three sizes' MB/s lie.
//
//   smf_bench [benchmark options]       the whole report
//   smf_bench read FILE [THREADS]       one read in this fresh process, for timing from outside
//   smf_bench b FILE                    the yardstick b the same way
//   smf_bench make FILE PARTS           writes the model of PARTS parts (about 3.1 MB each)
//   smf_bench sizes                     the 10 MB, 100 MB and 1 GB models' part of the report alone
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

// The limits beside the project are measured with the system calls themselves.
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#define TINYOBJLOADER_IMPLEMENTATION
#include <fast_float/fast_float.h>
#include <tiny_obj_loader.h>

#include "io/atomic_file.h"
#include "model/number_text.h"
#include "model/read_file.h"
#include "model/write_steps.h"

namespace {

// Heap use of the whole program, for the peaks.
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

void* operator new[](std::size_t size) {
    return operator new(size);
}

void operator delete[](void* p) noexcept {
    operator delete(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace {

using namespace quorvel;
namespace fs = std::filesystem;

constexpr int kVerticesPerPart = 31250; // 32 parts: 1,000,000 vertices and as many faces

// Parts of one frame each, with positions, unit normals and texture coordinates as a
// modelling program writes them.
SmfModel MakeModel(int parts) {
    std::mt19937 random(42);
    std::uniform_real_distribution<float> position(-50.0F, 50.0F);
    std::normal_distribution<float> direction(0.0F, 1.0F);
    std::uniform_real_distribution<float> coordinate(0.0F, 1.0F);
    std::uniform_int_distribution<int> corner(0, kVerticesPerPart - 1);
    SmfModel model;
    model.header = "C3DMODEL";
    model.version = 4;
    model.partCount = static_cast<std::int16_t>(parts);
    for (int p = 0; p < parts; ++p) {
        SmfPart& part = model.parts.emplace_back();
        part.name = "PART" + std::to_string(p + 1);
        part.vertexCount = kVerticesPerPart;
        part.frameCount = 1;
        part.faceCount = kVerticesPerPart;
        part.materialFactor = 1.0F;
        part.textureName = "body.bmp";
        SmfFrame& frame = part.frames.emplace_back();
        for (int v = 0; v < kVerticesPerPart; ++v) {
            float n[3] = {direction(random), direction(random), direction(random)};
            const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            frame.vertices.push_back(SmfVertex{position(random), position(random), position(random),
                                               n[0] / length, n[1] / length, n[2] / length,
                                               coordinate(random), coordinate(random)});
        }
        for (int f = 0; f < kVerticesPerPart; ++f)
            part.faces.push_back(SmfFace{static_cast<std::int16_t>(corner(random)),
                                         static_cast<std::int16_t>(corner(random)),
                                         static_cast<std::int16_t>(corner(random))});
    }
    return model;
}

// The same model as OBJ text, with the same number text.
std::string ObjText(const SmfModel& model) {
    std::string text;
    auto triple = [&text](char kind, float a, float b, float c) {
        text += kind;
        for (const float value : {a, b, c}) {
            text += ' ';
            AppendSingle(text, value);
        }
        text += '\n';
    };
    std::size_t base = 1;
    for (const SmfPart& part : model.parts) {
        for (const SmfVertex& v : part.frames.front().vertices) {
            triple('v', v.x, v.y, v.z);
            text += "vn";
            triple(' ', v.nx, v.ny, v.nz);
            text += "vt ";
            AppendSingle(text, v.u);
            text += ' ';
            AppendSingle(text, v.v);
            text += '\n';
        }
        for (const SmfFace& f : part.faces) {
            text += 'f';
            for (const std::int16_t corner : {f.v1, f.v2, f.v3}) {
                const std::string index = std::to_string(base + static_cast<std::size_t>(corner));
                text += ' ' + index + '/' + index + '/' + index;
            }
            text += '\n';
        }
        base += part.frames.front().vertices.size();
    }
    return text;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::size_t ModelBytes(const SmfModel& model) {
    std::size_t bytes = sizeof model + model.parts.capacity() * sizeof(SmfPart);
    for (const SmfPart& part : model.parts) {
        bytes += part.frames.capacity() * sizeof(SmfFrame) + part.faces.capacity() * sizeof(SmfFace);
        for (const SmfFrame& frame : part.frames)
            bytes += frame.vertices.capacity() * sizeof(SmfVertex);
    }
    return bytes;
}

// One model, its SMF and OBJ files.
struct Fixture {
    SmfModel model;
    std::string text;
    std::string path;
    std::string objPath;
    std::size_t objBytes = 0;

    Fixture(int parts, const std::string& name) : model(MakeModel(parts)) {
        text = WriteModelText(model, WriteOptions{});
        path = (fs::path(QUORVEL_BENCH_DIR) / (name + ".smf")).string();
        objPath = (fs::path(QUORVEL_BENCH_DIR) / (name + ".obj")).string();
        WriteFile(path, text);
        const std::string obj = ObjText(model);
        objBytes = obj.size();
        WriteFile(objPath, obj);
    }
    ~Fixture() {
        std::error_code ec;
        fs::remove(path, ec);
        fs::remove(objPath, ec);
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
};

Fixture& Data() {
    static Fixture fixture(32, "quorvel-bench");
    return fixture;
}

// The model streamed into an output file on the given threads, committed.
WriteResult WriteModelFile(const std::string& path, const SmfModel& model, unsigned threads) {
    AtomicFile file(path);
    TextOut out(
        [&file](std::string_view piece) {
            file.Write(piece);
            return true;
        },
        threads);
    WriteModel(out, model, WriteOptions{});
    out.Finish();
    return file.Commit();
}

// The yardstick b and its kin: the file into fresh memory, split, every number parsed.
template <class Parse>
std::size_t SplitAndParse(const std::string& path, std::vector<float>& values, Parse parse) {
    const auto size = static_cast<std::size_t>(fs::file_size(path));
    const auto bytes = std::make_unique_for_overwrite<char[]>(size);
    std::ifstream(path, std::ios::binary).read(bytes.get(), static_cast<std::streamsize>(size));
    const char* p = bytes.get();
    const char* const end = p + size;
    while (p < end) {
        const char* q = p;
        while (q < end && *q != ',' && *q != '\r' && *q != '\n')
            ++q;
        float value = 0;
        parse(p, q, value);
        values.push_back(value);
        p = q + 1;
        if (p < end && p[-1] == '\r' && *p == '\n')
            ++p;
    }
    return values.size();
}

void FromChars(const char* p, const char* q, float& value) {
    std::from_chars(p, q, value);
}

void FastFloat(const char* p, const char* q, float& value) {
    fast_float::from_chars(p, q, value);
}

std::size_t YardstickB(const std::string& path) {
    std::vector<float> values; // fresh arrays
    return SplitAndParse(path, values, FromChars);
}

// Gives the heap's free pages back to the system. glibc keeps the arrays a read frees in its
// heap (its mmap threshold grows with every large block freed), so the next read in this
// process writes into pages already mapped, which no fresh process has. A one-thread figure
// that whole processes are held against reads into fresh pages instead: this between runs,
// outside the timing.
void GiveHeapBack(benchmark::State& state) {
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

void BM_ReadModelFile(benchmark::State& state) {
    const Fixture& f = Data();
    ReadRules rules;
    rules.threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        ReadResult read = ReadModelFile(f.path, rules);
        if (!read.ok())
            state.SkipWithError(read.fault.c_str());
        benchmark::DoNotOptimize(read.model.parts.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

void BM_ReadModelText(benchmark::State& state) {
    const Fixture& f = Data();
    ReadRules rules;
    rules.threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        ReadResult read = ReadModelText(f.text, rules);
        if (!read.ok())
            state.SkipWithError(read.fault.c_str());
        benchmark::DoNotOptimize(read.model.parts.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

void BM_B(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state)
        benchmark::DoNotOptimize(YardstickB(f.path));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

void BM_BReusedOutput(benchmark::State& state) {
    const Fixture& f = Data();
    std::vector<float> values;
    for (auto _ : state) {
        values.clear();
        benchmark::DoNotOptimize(SplitAndParse(f.path, values, FromChars));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

void BM_FastFloat(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        std::vector<float> values;
        benchmark::DoNotOptimize(SplitAndParse(f.path, values, FastFloat));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

void BM_TinyObjLoader(benchmark::State& state) {
    const Fixture& f = Data();
    for (auto _ : state) {
        tinyobj::attrib_t attrib;
        std::vector<tinyobj::shape_t> shapes;
        std::vector<tinyobj::material_t> materials;
        std::string warn;
        std::string err;
        if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, f.objPath.c_str()))
            state.SkipWithError(err.c_str());
        benchmark::DoNotOptimize(attrib.vertices.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.objBytes));
}

// The writer into a reused buffer, each piece handed on and dropped, as an output file's
// buffer would be.
void BM_WriteModel(benchmark::State& state) {
    Fixture& f = Data();
    const auto threads = static_cast<unsigned>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        TextOut out(
            [&bytes](std::string_view piece) {
                bytes += piece.size();
                benchmark::DoNotOptimize(piece.data());
                return true;
            },
            threads);
        WriteModel(out, f.model, WriteOptions{});
        out.Finish();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The limits beside the reader and the writer: the same file's bytes read() from the page
// cache into one reused buffer, a memchr scan of them for line feeds, and the bytes
// write() to a file and fsync'd.
void BM_ReadSystemCall(benchmark::State& state) {
    Fixture& f = Data();
    std::vector<char> buffer(f.text.size());
    for (auto _ : state) {
        const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
        std::size_t got = 0;
        while (fd >= 0 && got < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (fd >= 0)
            ::close(fd);
        if (got != buffer.size())
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

void BM_MemchrScan(benchmark::State& state) {
    Fixture& f = Data();
    for (auto _ : state) {
        std::size_t lines = 0;
        const char* p = f.text.data();
        const char* const end = p + f.text.size();
        while (const void* found = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
            ++lines;
            p = static_cast<const char*>(found) + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

void BM_WriteFsync(benchmark::State& state) {
    Fixture& f = Data();
    const std::string path = f.path + ".raw";
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        std::size_t put = 0;
        while (fd >= 0 && put < f.text.size()) {
            const ssize_t n = ::write(fd, f.text.data() + put, f.text.size() - put);
            if (n <= 0)
                break;
            put += static_cast<std::size_t>(n);
        }
        if (fd < 0 || put != f.text.size() || ::fsync(fd) != 0)
            state.SkipWithError("write failed");
        if (fd >= 0)
            ::close(fd);
    }
    std::error_code ec;
    fs::remove(path, ec);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

// The same bytes copied by dd with conv=fsync, a whole process: what the system's own tool
// takes to put them on disk.
void BM_DdFsync(benchmark::State& state) {
    Fixture& f = Data();
    const std::string path = f.path + ".dd";
    const std::string command = "dd if='" + f.path + "' of='" + path + "' bs=1M conv=fsync status=none";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("dd failed");
    }
    std::error_code ec;
    fs::remove(path, ec);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

// A whole process, pinned to one core (the first this one may use, as taskset or a container
// of one CPU gives it) or free to run on every core this one may; the threads it starts are
// its own choice.
bool RunProcess(const std::vector<std::string>& arguments, bool pinned) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    std::size_t first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed))
        ++first;
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        const int quiet = ::open("/dev/null", O_WRONLY);
        if (quiet >= 0)
            dup2(quiet, 1);
        if (!pinned || sched_setaffinity(0, sizeof one, &one) == 0)
            execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string SelfPath() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

// The pinned processes: this program's own read, and the command line's info and format;
// and, as a fresh process of the same kind, this program's read told to use one thread and
// left free to run anywhere.
void BM_PinnedProcess(benchmark::State& state) {
    Fixture& f = Data();
    const std::string out = (fs::path(f.path).parent_path() / ("New" + fs::path(f.path).filename().string())).string();
    std::vector<std::string> arguments;
    switch (state.range(0)) {
    case 0:
        arguments = {SelfPath(), "read", f.path};
        break;
    case 1:
        arguments = {QUORVEL_CLI, "info", f.path};
        break;
    case 2:
        arguments = {QUORVEL_CLI, "format", "--out-dir", fs::path(f.path).parent_path().string(), f.path};
        break;
    default:
        arguments = {SelfPath(), "read", f.path, "1"};
        break;
    }
    const bool pinned = state.range(0) != 3;
    for (auto _ : state) {
        if (!RunProcess(arguments, pinned))
            state.SkipWithError("the process failed");
    }
    std::error_code ec;
    fs::remove(out, ec);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

// What the pinned read and info do, on one thread in this process, into fresh pages.
void BM_ReadInProcessFresh(benchmark::State& state) {
    const Fixture& f = Data();
    ReadRules rules;
    rules.threads = 1;
    for (auto _ : state) {
        GiveHeapBack(state);
        ReadResult read = ReadModelFile(f.path, rules);
        if (!read.ok())
            state.SkipWithError(read.fault.c_str());
        benchmark::DoNotOptimize(read.model.parts.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

// What the pinned format does, on one thread in this process: read, then write a file, into
// fresh pages.
void BM_FormatInProcess(benchmark::State& state) {
    Fixture& f = Data();
    const std::string out = f.path + ".formatted";
    ReadRules rules;
    rules.threads = 1;
    for (auto _ : state) {
        GiveHeapBack(state);
        ReadResult read = ReadModelFile(f.path, rules);
        if (!read.ok() || !WriteModelFile(out, read.model, 1))
            state.SkipWithError("format failed");
    }
    std::error_code ec;
    fs::remove(out, ec);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

// Many small parts, as a scene of props has: 30,000 parts of three vertices and one face,
// the text handed on and dropped. Threads pay here only if small parts stay off them.
SmfModel& SmallPartsModel() {
    static SmfModel model = [] {
        SmfModel made;
        made.header = "C3DMODEL";
        made.version = 4;
        made.partCount = 30000;
        for (int p = 0; p < 30000; ++p) {
            SmfPart& part = made.parts.emplace_back();
            part.name = "PROP" + std::to_string(p + 1);
            part.vertexCount = 3;
            part.frameCount = 1;
            part.faceCount = 1;
            part.materialFactor = 1.0F;
            part.textureName = "prop.bmp";
            SmfFrame& frame = part.frames.emplace_back();
            for (int v = 0; v < 3; ++v) {
                const auto at = static_cast<float>(p) * 0.25F + static_cast<float>(v);
                frame.vertices.push_back(SmfVertex{at, at * 0.5F, -at, 0.0F, 1.0F, 0.0F, 0.5F, 0.25F});
            }
            part.faces.push_back(SmfFace{0, 1, 2});
        }
        return made;
    }();
    return model;
}

void BM_WriteSmallParts(benchmark::State& state) {
    SmfModel& model = SmallPartsModel();
    const auto threads = static_cast<unsigned>(state.range(0));
    std::size_t bytes = 0;
    std::size_t pieces = 0;
    for (auto _ : state) {
        bytes = 0;
        pieces = 0;
        TextOut out(
            [&](std::string_view piece) {
                bytes += piece.size();
                ++pieces;
                benchmark::DoNotOptimize(piece.data());
                return true;
            },
            threads);
        WriteModel(out, model, WriteOptions{});
        out.Finish();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The large model to a sink that refuses its first piece, as a full disk or a Cancel does:
// what is left to do after the refusal should be nothing worth timing.
void BM_WriteRefused(benchmark::State& state) {
    Fixture& f = Data();
    const auto threads = static_cast<unsigned>(state.range(0));
    for (auto _ : state) {
        TextOut out([](std::string_view) { return false; }, threads);
        WriteModel(out, f.model, WriteOptions{});
        benchmark::DoNotOptimize(out.Finish());
    }
}

// The writer into an output file, committed.
void BM_WriteModelFile(benchmark::State& state) {
    Fixture& f = Data();
    const auto threads = static_cast<unsigned>(state.range(0));
    const std::string path = f.path + ".out";
    for (auto _ : state) {
        const WriteResult written = WriteModelFile(path, f.model, threads);
        if (!written)
            state.SkipWithError(written.fault.c_str());
    }
    std::error_code ec;
    fs::remove(path, ec);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.text.size()));
}

// Every number of the model by std::to_chars into a reused buffer, joined as the lines are.
template <class Format> void ToCharsYardstick(benchmark::State& state, Format format) {
    const Fixture& f = Data();
    std::string buffer;
    for (auto _ : state) {
        buffer.clear();
        char digits[32];
        for (const SmfPart& part : f.model.parts) {
            for (const SmfVertex& v : part.frames.front().vertices) {
                for (const float value : {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v}) {
                    buffer.append(digits, format(digits, value));
                    buffer.push_back(',');
                }
                buffer.back() = '\r';
                buffer.push_back('\n');
            }
            for (const SmfFace& face : part.faces) {
                for (const std::int16_t corner : {face.v1, face.v2, face.v3}) {
                    buffer.append(digits, std::to_chars(digits, digits + sizeof digits, corner).ptr);
                    buffer.push_back(',');
                }
                buffer.back() = '\r';
                buffer.push_back('\n');
            }
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(buffer.size()));
}

void BM_ToCharsGeneral7(benchmark::State& state) {
    ToCharsYardstick(state, [](char* digits, float value) {
        char* end = std::to_chars(digits, digits + 32, value, std::chars_format::general, 7).ptr;
        std::replace(digits, end, 'e', 'E');
        return end;
    });
}

void BM_ToCharsShortest(benchmark::State& state) {
    ToCharsYardstick(state,
                     [](char* digits, float value) { return std::to_chars(digits, digits + 32, value).ptr; });
}

#define QUORVEL_BENCHMARK(name)                                                                              \
    BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true)

QUORVEL_BENCHMARK(BM_ReadModelFile)->Arg(1)->Arg(8);
QUORVEL_BENCHMARK(BM_ReadModelText)->Arg(1)->Arg(8);
QUORVEL_BENCHMARK(BM_B);
QUORVEL_BENCHMARK(BM_BReusedOutput);
QUORVEL_BENCHMARK(BM_FastFloat);
QUORVEL_BENCHMARK(BM_TinyObjLoader);
QUORVEL_BENCHMARK(BM_WriteModel)->Arg(1)->Arg(8);
QUORVEL_BENCHMARK(BM_WriteModelFile)->Arg(1)->Arg(8);
QUORVEL_BENCHMARK(BM_ReadSystemCall);
QUORVEL_BENCHMARK(BM_MemchrScan);
QUORVEL_BENCHMARK(BM_WriteFsync);
QUORVEL_BENCHMARK(BM_DdFsync);
QUORVEL_BENCHMARK(BM_PinnedProcess)->Arg(0)->Arg(1)->Arg(2)->Arg(3);
QUORVEL_BENCHMARK(BM_ReadInProcessFresh);
QUORVEL_BENCHMARK(BM_FormatInProcess);
QUORVEL_BENCHMARK(BM_WriteSmallParts)->Arg(1)->Arg(8);
QUORVEL_BENCHMARK(BM_WriteRefused)->Arg(1)->Arg(8);
QUORVEL_BENCHMARK(BM_ToCharsGeneral7);
QUORVEL_BENCHMARK(BM_ToCharsShortest);

// Keeps the median time of each benchmark, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median" || run.aggregate_name.empty())
                seconds[run.run_name.str()] = run.GetAdjustedRealTime() / 1e3;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string& name) const {
        const auto found = seconds.find(name);
        return found != seconds.end() ? found->second : 0.0;
    }
    std::map<std::string, double> seconds;
};

// The peak heap of one call above what was in use before it.
template <class Call> double PeakBytes(Call call) {
    const std::size_t before = g_heapNow;
    g_heapPeak = before;
    call();
    return static_cast<double>(g_heapPeak - before);
}

template <class Call> double MedianSeconds(int runs, Call call) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        call();
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void PrintMemory(const Fixture& f) {
    std::size_t modelBytes = 0;
    for (const unsigned threads : {1U, 8U}) {
        ReadRules rules;
        rules.threads = threads;
        const double peak = PeakBytes([&] {
            const ReadResult read = ReadModelFile(f.path, rules);
            modelBytes = ModelBytes(read.model);
        });
        std::printf("  read,  %u thread%s: peak heap %7.1f MB = model %.1f MB + %.1f MB; %.2f of the file\n",
                    threads, threads == 1 ? " " : "s", peak / 1e6, static_cast<double>(modelBytes) / 1e6,
                    (peak - static_cast<double>(modelBytes)) / 1e6,
                    peak / static_cast<double>(f.text.size()));
    }
    for (const unsigned threads : {1U, 8U}) {
        const std::string path = f.path + ".out";
        const double peak = PeakBytes([&] { WriteModelFile(path, f.model, threads); });
        std::error_code ec;
        fs::remove(path, ec);
        std::printf("  write, %u thread%s: peak heap %7.1f MB beside the model; %.3f of the file\n", threads,
                    threads == 1 ? " " : "s", peak / 1e6, peak / static_cast<double>(f.text.size()));
    }
}

void PrintReport(const RatioReporter& r) {
    const Fixture& f = Data();
    const double mb = static_cast<double>(f.text.size()) / 1e6;
    const double b = r.Time("BM_B/repeats:5/real_time");
    auto line = [&](const char* what, const std::string& name, double bytes, double yardstick,
                    const char* against) {
        const double t = r.Time(name);
        std::printf("  %-34s %8.1f MB/s  %6.2f x %s\n", what, bytes / 1e6 / t, yardstick / t, against);
    };
    const auto smf = static_cast<double>(f.text.size());
    std::printf("\nmodel: %.1f MB, 1,000,000 vertices and 1,000,000 faces in 32 parts (OBJ %.1f MB)\n", mb,
                static_cast<double>(f.objBytes) / 1e6);
    std::printf("reader (x b: b's time over its own; higher is faster)\n");
    line("ReadModelFile, 1 thread", "BM_ReadModelFile/1/repeats:5/real_time", smf, b, "b");
    line("ReadModelFile, 8 threads", "BM_ReadModelFile/8/repeats:5/real_time", smf, b, "b");
    line("ReadModelText (bytes in memory), 1", "BM_ReadModelText/1/repeats:5/real_time", smf, b, "b");
    line("ReadModelText (bytes in memory), 8", "BM_ReadModelText/8/repeats:5/real_time", smf, b, "b");
    line("b", "BM_B/repeats:5/real_time", smf, b, "b");
    line("read() from the page cache", "BM_ReadSystemCall/repeats:5/real_time", smf, b, "b");
    line("memchr scan for line feeds", "BM_MemchrScan/repeats:5/real_time", smf, b, "b");
    line("b, reused output", "BM_BReusedOutput/repeats:5/real_time", smf, b, "b");
    line("split + fast_float", "BM_FastFloat/repeats:5/real_time", smf, b, "b");
    line("tinyobjloader (OBJ)", "BM_TinyObjLoader/repeats:5/real_time", static_cast<double>(f.objBytes), b,
         "b");
    const double general = r.Time("BM_ToCharsGeneral7/repeats:5/real_time");
    const double shortest = r.Time("BM_ToCharsShortest/repeats:5/real_time");
    std::printf("writer (x to_chars general 7 / x to_chars shortest)\n");
    const struct {
        const char* what;
        const char* name;
    } writers[] = {
        {"WriteModel, 1 thread", "BM_WriteModel/1"},
        {"WriteModel, 8 threads", "BM_WriteModel/8"},
        {"into a file, 1 thread", "BM_WriteModelFile/1"},
        {"into a file, 8 threads", "BM_WriteModelFile/8"},
    };
    for (const auto& writer : writers) {
        const double t = r.Time(std::string(writer.name) + "/repeats:5/real_time");
        std::printf("  %-34s %8.1f MB/s  %6.2f x general 7  %6.2f x shortest\n", writer.what, mb / t,
                    general / t, shortest / t);
    }
    std::printf("  %-34s %8.1f MB/s\n", "to_chars general 7, capital E", mb / general);
    std::printf("  %-34s %8.1f MB/s\n", "to_chars shortest", mb / shortest);
    std::printf("  %-34s %8.1f MB/s\n", "write() + fsync of the same bytes",
                mb / r.Time("BM_WriteFsync/repeats:5/real_time"));
    std::printf("  %-34s %8.1f MB/s\n", "dd conv=fsync of the same file", mb / r.Time("BM_DdFsync/repeats:5/real_time"));
    const double small1 = r.Time("BM_WriteSmallParts/1/repeats:5/real_time");
    const double small8 = r.Time("BM_WriteSmallParts/8/repeats:5/real_time");
    std::printf("  %-34s %8.1f ms on 1 thread, %.1f ms on 8\n", "30,000 parts of 3 vertices", small1 * 1e3,
                small8 * 1e3);
    std::printf("  %-34s %8.1f ms on 1 thread, %.1f ms on 8\n", "a sink that refuses at once",
                r.Time("BM_WriteRefused/1/repeats:5/real_time") * 1e3,
                r.Time("BM_WriteRefused/8/repeats:5/real_time") * 1e3);
    // Each pinned process against the same work on one thread in this process, read into
    // fresh pages as a process's are; the pinned read also against a fresh process of its own
    // on one thread, left free to run anywhere: like against like, start and exit included.
    const double read1 = r.Time("BM_ReadInProcessFresh/repeats:5/real_time");
    const double format1 = r.Time("BM_FormatInProcess/repeats:5/real_time");
    const double process1 = r.Time("BM_PinnedProcess/3/repeats:5/real_time");
    std::printf("a process pinned to one core (x the same work on one thread in this process, into fresh\n"
                "pages; x a fresh process told to use one thread, not pinned)\n");
    const struct {
        const char* what;
        const char* name;
        double inProcess;
        double process;
    } pinned[] = {
        {"smf_bench read", "BM_PinnedProcess/0", read1, process1},
        {"quorvel-cli info", "BM_PinnedProcess/1", read1, 0.0},
        {"quorvel-cli format", "BM_PinnedProcess/2", format1, 0.0},
    };
    for (const auto& p : pinned) {
        const double t = r.Time(std::string(p.name) + "/repeats:5/real_time");
        std::printf("  %-34s %8.1f ms  %6.2f x in process", p.what, t * 1e3, t / p.inProcess);
        if (p.process > 0.0)
            std::printf("  %6.2f x process", t / p.process);
        std::printf("\n");
    }
    std::printf("  %-34s %8.1f ms\n", "smf_bench read FILE 1, not pinned", process1 * 1e3);
    std::printf("  %-34s %8.1f ms (%.1f ms into warm pages)\n", "read on one thread, in process", read1 * 1e3,
                r.Time("BM_ReadModelFile/1/repeats:5/real_time") * 1e3);
    std::printf("  %-34s %8.1f ms\n", "format on one thread, in process", format1 * 1e3);
    std::printf("peak memory\n");
    PrintMemory(f);
}

// The MB/s of one model's read, write and format, on one thread and on eight.
struct SizeFigures {
    double megabytes = 0;
    double read[2] = {};
    double write[2] = {};
    double format[2] = {};
};

// Each figure the median of `runs` rounds, a round taking every figure once in turn, so that
// a load that comes and goes falls on all of them alike.
SizeFigures MeasureSize(const Fixture& f, int runs) {
    constexpr unsigned kThreads[2] = {1, 8};
    const std::string out = f.path + ".out";
    std::vector<double> times[6];
    for (int run = 0; run < runs; ++run) {
        for (std::size_t t = 0; t < 2; ++t) {
            ReadRules rules;
            rules.threads = kThreads[t];
            auto time = [](auto call) {
                const auto start = std::chrono::steady_clock::now();
                call();
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            };
            times[t].push_back(time([&] { benchmark::DoNotOptimize(ReadModelFile(f.path, rules).ok()); }));
            times[2 + t].push_back(time([&] { WriteModelFile(out, f.model, kThreads[t]); }));
            times[4 + t].push_back(time([&] {
                const ReadResult read = ReadModelFile(f.path, rules);
                WriteModelFile(out, read.model, kThreads[t]);
            }));
        }
    }
    std::error_code ec;
    fs::remove(out, ec);
    SizeFigures figures;
    figures.megabytes = static_cast<double>(f.text.size()) / 1e6;
    auto rate = [&](std::vector<double>& seconds) {
        std::sort(seconds.begin(), seconds.end());
        return figures.megabytes / seconds[seconds.size() / 2];
    };
    for (std::size_t t = 0; t < 2; ++t) {
        figures.read[t] = rate(times[t]);
        figures.write[t] = rate(times[2 + t]);
        figures.format[t] = rate(times[4 + t]);
    }
    return figures;
}

SizeFigures PrintSizeReport(const Fixture& f, int runs, const char* what) {
    const double bytes = static_cast<double>(f.text.size());
    std::printf("\nmodel: %.1f MB, %s\n", bytes / 1e6, what);
    const double b = MedianSeconds(runs, [&] { benchmark::DoNotOptimize(YardstickB(f.path)); });
    std::printf("  %-34s %8.1f MB/s\n", "b", bytes / 1e6 / b);
    const SizeFigures figures = MeasureSize(f, runs);
    for (std::size_t t = 0; t < 2; ++t) {
        const char* threads = t == 0 ? "1 thread " : "8 threads";
        std::printf("  ReadModelFile, %s %17.1f MB/s  %6.2f x b\n", threads, figures.read[t],
                    figures.read[t] * b / (bytes / 1e6));
    }
    for (std::size_t t = 0; t < 2; ++t)
        std::printf("  into a file, %s %19.1f MB/s\n", t == 0 ? "1 thread " : "8 threads", figures.write[t]);
    for (std::size_t t = 0; t < 2; ++t)
        std::printf("  format (read, write), %s %10.1f MB/s\n", t == 0 ? "1 thread " : "8 threads",
                    figures.format[t]);
    std::printf("peak memory\n");
    PrintMemory(f);
    return figures;
}

// The same work for models of about 10 MB, 100 MB and 1 GB (generated in the build folder and
// removed after), and how far their MB/s lie apart: cost that grows with the size alone gives
// the same MB/s at every size.
void PrintSizesReport() {
    std::vector<SizeFigures> sizes;
    {
        Fixture small(3, "quorvel-bench-10mb");
        sizes.push_back(PrintSizeReport(small, 15, "93,750 vertices and 93,750 faces in 3 parts"));
    }
    sizes.push_back(PrintSizeReport(Data(), 5, "1,000,000 vertices and 1,000,000 faces in 32 parts"));
    {
        Fixture large(320, "quorvel-bench-1gb");
        sizes.push_back(PrintSizeReport(large, 3, "10,000,000 vertices and 10,000,000 faces in 320 parts"));
    }
    std::printf("\nMB/s by size (medians of interleaved rounds: 15, 5 and 3); spread: the fastest over the "
                "slowest\n");
    std::printf("  %-26s", "");
    for (const SizeFigures& size : sizes)
        std::printf(" %10.1f MB", size.megabytes);
    std::printf("    spread\n");
    const struct {
        const char* what;
        double (SizeFigures::*figures)[2];
        std::size_t threads;
    } rows[] = {
        {"read, 1 thread", &SizeFigures::read, 0},     {"read, 8 threads", &SizeFigures::read, 1},
        {"write, 1 thread", &SizeFigures::write, 0},   {"write, 8 threads", &SizeFigures::write, 1},
        {"format, 1 thread", &SizeFigures::format, 0}, {"format, 8 threads", &SizeFigures::format, 1},
    };
    for (const auto& row : rows) {
        std::printf("  %-26s", row.what);
        double fastest = 0;
        double slowest = 0;
        for (const SizeFigures& size : sizes) {
            const double rate = (size.*row.figures)[row.threads];
            fastest = fastest == 0 ? rate : std::max(fastest, rate);
            slowest = slowest == 0 ? rate : std::min(slowest, rate);
            std::printf(" %8.1f MB/s", rate);
        }
        std::printf("  %6.2f x\n", fastest / slowest);
    }
}

// One run in this process, for timing whole processes from outside.
int RunOnce(int argc, char** argv) {
    const std::string what = argv[1];
    const std::string path = argv[2];
    if (what == "make") {
        const int parts = argc > 3 ? std::atoi(argv[3]) : 32;
        if (parts < 1 || parts > 32767)
            return 2;
        WriteFile(path, WriteModelText(MakeModel(parts), WriteOptions{}));
        return 0;
    }
    if (what == "b")
        return YardstickB(path) > 0 ? 0 : 1;
    ReadRules rules;
    rules.threads = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 0U;
    const ReadResult read = ReadModelFile(path, rules);
    return read.ok() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "sizes") {
        PrintSizesReport();
        return 0;
    }
    if (argc >= 3 && (std::string(argv[1]) == "read" || std::string(argv[1]) == "b" ||
                      std::string(argv[1]) == "make"))
        return RunOnce(argc, argv);
    // A chosen few benchmarks give no report: its ratios need them all.
    bool chosen = false;
    for (int i = 1; i < argc; ++i)
        chosen = chosen || std::string_view(argv[i]).starts_with("--benchmark_filter");
    benchmark::Initialize(&argc, argv);
    Data();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!chosen) {
        PrintReport(reporter);
        PrintSizesReport();
    }
    benchmark::Shutdown();
    return 0;
}
