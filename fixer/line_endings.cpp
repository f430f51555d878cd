#include "fixer/line_endings.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "io/atomic_file.h"
#include "io/byte_source.h"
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

namespace {

// The converter's state between two pieces of the file.
struct Converter {
    char previous = '\0';
    std::size_t done = 0; // line feeds so far

    // Appends the conversion of piece to out.
    void Convert(std::string_view piece, std::string& out) {
        for (const char c : piece) {
            if (c == '\n') {
                if (previous != '\r')
                    out.push_back('\r');
                ++done;
            }
            out.push_back(c);
            previous = c;
        }
    }
};

// Reads the file in pieces of bounded size, handing each to use; false on a read fault.
template <typename Use> bool EachPiece(FileSource& source, Use use) {
    constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
    std::string piece(kPieceBytes, '\0');
    for (std::uint64_t offset = 0;;) {
        const std::size_t got = source.ReadAt(offset, piece.data(), piece.size());
        if (source.Failed())
            return false;
        if (got == 0)
            return true;
        use(std::string_view(piece.data(), got));
        offset += got;
    }
}

} // namespace

Outcome FixFile(const std::string& path, const FixProgress& progress) {
    const auto cannotRead = [&path](std::string_view fault) {
        return Refusal(std::string(fault) + "\r\n" + path);
    };
    FileSource source(path);
    if (!source.IsOpen())
        return cannotRead(fault::kCannotOpen);

    // The first pass counts for the progress bar and finds out whether anything changes at all:
    // a file that is already right is left as it was, its times and links untouched.
    std::size_t total = 0;
    bool bareLineFeed = false;
    bool any = false;
    char last = '\0';
    const bool read = EachPiece(source, [&](std::string_view piece) {
        any = true;
        for (const char c : piece) {
            if (c == '\n') {
                ++total;
                bareLineFeed = bareLineFeed || last != '\r';
            }
            last = c;
        }
    });
    if (!read)
        return cannotRead(fault::kCannotOpen);
    const bool endsOpen = any && last != '\n' && last != '\r';
    if (source.Changed())
        return cannotRead(fault::kFileChanged);
    if (progress)
        progress(0, total);
    if (!bareLineFeed && !endsOpen) {
        if (progress)
            progress(total, total);
        return Done("File Saved", {path});
    }

    // The second pass converts piece by piece into the new file, so that memory stays bounded
    // whatever the file's size.
    constexpr std::size_t kReportEvery = 1 << 16; // line feeds between two progress reports
    AtomicFile out(path);
    Converter converter;
    std::string converted;
    std::size_t reported = 0;
    const bool again = EachPiece(source, [&](std::string_view piece) {
        converted.clear();
        converter.Convert(piece, converted);
        out.Write(converted);
        if (progress && converter.done - reported >= kReportEvery) {
            reported = converter.done;
            progress(converter.done, total);
        }
    });
    if (!again) {
        out.Abandon();
        return cannotRead(fault::kCannotOpen);
    }
    if (converter.previous != '\n' && converter.previous != '\r')
        out.Write("\r\n");
    source.Close();
    // Checked last under the target's lock, so that a file changed meanwhile is never replaced
    // by a conversion of its old content.
    bool changed = false;
    const WriteResult result = out.Commit([&] {
        changed = source.Changed();
        return changed ? std::string(fault::kFileChanged) : std::string();
    });
    if (changed)
        return cannotRead(fault::kFileChanged);
    if (!result)
        return CannotWrite(path, result.fault);
    if (progress)
        progress(total, total);
    return Done("File Saved", {path});
}

} // namespace quorvel
