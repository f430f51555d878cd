#include "fixer/line_endings.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "io/atomic_file.h"
#include "io/file_bytes.h"
#include "model/read_file.h"

namespace quorvel {

namespace {

std::string Convert(std::string_view bytes, const FixProgress& progress, std::size_t total) {
    constexpr std::size_t kReportEvery = 1 << 16; // line feeds between two progress reports
    std::string out;
    out.reserve(bytes.size() + total + 2);
    std::size_t done = 0;
    char previous = '\0';
    for (const char c : bytes) {
        if (c == '\n') {
            if (previous != '\r')
                out.push_back('\r');
            if (progress && ++done % kReportEvery == 0)
                progress(done, total);
        }
        out.push_back(c);
        previous = c;
    }
    if (!bytes.empty() && previous != '\n' && previous != '\r')
        out.append("\r\n");
    if (progress)
        progress(total, total);
    return out;
}

} // namespace

std::string FixLineEndings(std::string_view bytes) {
    return Convert(bytes, {}, CountLineFeeds(bytes));
}

std::size_t CountLineFeeds(std::string_view bytes) {
    return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

Outcome FixFile(const std::string& path, const FixProgress& progress) {
    std::string converted;
    try {
        FileBytes file;
        if (!file.Read(path))
            return Refusal(std::string(fault::kCannotOpen) + "\r\n" + path);
        const std::size_t total = CountLineFeeds(file.view());
        if (progress)
            progress(0, total);
        converted = Convert(file.view(), progress, total);
    } catch (const std::bad_alloc&) {
        return Refusal(std::string(fault::kOutOfMemory) + "\r\n" + path);
    } catch (const std::length_error&) {
        return Refusal(std::string(fault::kOutOfMemory) + "\r\n" + path);
    }
    if (const WriteResult result = WriteFileAtomically(path, converted); !result)
        return CannotWrite(path, result.fault);
    return Done("File Saved", {path});
}

} // namespace quorvel
