/*
 * Turns one command line into a square PNG of a model. RunThumbnailer first goes through all the
 * arguments and checks them, and only then looks at the input: its size, its content, the
 * triangles to draw, the painter, the picture and last the output file. Each of these steps
 * depends on the one before, and a failure reported by one ends the run with a message on err and
 * status 1. Faults in the command line are thrown as UsageFault by the parsing code and end in the
 * one handler at the bottom, which gives status 2.
 */
#include "thumbnailer/thumbnailer.h"

#include <charconv>
#include <optional>

#include "io/atomic_file.h"
#include "io/file_bytes.h"
#include "model/read_file.h"
#include "render/png_file.h"
#include "render/render_model.h"

namespace quorvel {

namespace {

constexpr const char* kUsage = "usage: quorvel-thumbnailer -s SIZE INPUT OUTPUT.png   (--help for more)";

constexpr const char* kHelp = R"(quorvel-thumbnailer - a thumbnail picture of an SMF model file

usage: quorvel-thumbnailer -s SIZE [--max-size BYTES] [--max-triangles N] INPUT OUTPUT.png

Draws the model from a three-quarter view on a transparent background, every part in
its colour or its texture beside the model (PNG, JPEG, BMP or TGA), into a PNG of SIZE
by SIZE pixels. Needs no display: it draws through EGL without a window system, or
through OSMesa.

  -s, --size SIZE          the thumbnail's width and height in pixels
      --max-size BYTES     larger files are refused without being read
                           (default 64M; K, M and G count in 1024s)
      --max-triangles N    larger models are drawn from every n-th triangle
                           (default 1000000)
  -h, --help               this text
  -V, --version            print the program's name and version

INPUT may also be a file:// URI. Exit status: 0 written; 1 nothing written (a file that
cannot be read or drawn, told on standard error); 2 a usage fault.
)";

// Carries only the fault itself; the handler in RunThumbnailer adds the program's name and the
// usage line.
struct UsageFault {
    std::string text;
};

// Reads digits and, if suffixes is set, one letter that multiplies by a power of 1024: "64M" gives
// 64 and a shift of 20, so 67108864. A sign, a space or a second letter, as in "64MB", is a fault.
std::uint64_t Number(const std::string& option, const std::string& text, bool suffixes) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    unsigned shift = 0;
    // Exactly one character must be left after the digits, which also keeps *stop inside the text.
    if (suffixes && stop + 1 == end) {
        switch (*stop) {
        case 'K':
        case 'k':
            shift = 10;
            break;
        case 'M':
            shift = 20;
            break;
        case 'G':
            shift = 30;
            break;
        default:
            break;
        }
    }
    // Text left over with a shift of 0 is a suffix that is unknown or not allowed here. The last
    // test refuses what the shift would push out of 64 bits: with G the largest value is
    // 17179869183. Digits that overflow by themselves are caught through ec.
    if (ec != std::errc() || text.empty() || value == 0 || (stop != end && shift == 0) ||
        value > (UINT64_MAX >> shift))
        throw UsageFault{option + " must be a whole number above 0" + (suffixes ? ", with K, M or G after it" : "")};
    return value << shift;
}

// "file:///home/a%20b.smf" as the path /home/a b.smf; other text as it stands.
std::string PathOfInput(const std::string& input) {
    constexpr std::string_view kScheme = "file://";
    if (!input.starts_with(kScheme))
        return input;
    std::string path;
    std::string_view rest = std::string_view(input).substr(kScheme.size());
    rest = rest.substr(std::min(rest.find('/'), rest.size())); // the host, if any, is this machine
    for (std::size_t at = 0; at < rest.size(); ++at) {
        int value = 0;
        // An escape needs two characters after the percent sign, and the parse must use up both,
        // so "%2" at the end and "%zz" are kept as they stand. Decoded bytes are not looked at
        // again: "%2520" becomes "%20".
        if (rest[at] == '%' && at + 2 < rest.size() + 0 &&
            std::from_chars(rest.data() + at + 1, rest.data() + at + 3, value, 16).ptr == rest.data() + at + 3) {
            path.push_back(static_cast<char>(value));
            // Skips the two digits; the loop's own step skips the percent sign.
            at += 2;
        } else {
            path.push_back(rest[at]);
        }
    }
    return path;
}

// "2.2 KiB", "64 MiB": a size to one decimal in the largest unit it reaches.
std::string Bytes(std::uint64_t bytes) {
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";
    const bool mebi = bytes >= (1U << 20U);
    const unsigned shift = mebi ? 20 : 10;
    // Adding half a unit before the shift rounds to the nearest tenth: 2253 bytes give (22530 +
    // 512) >> 10 = 22, shown as "2.2 KiB". A tenth of 0 is left out, so 640 tenths read "64 MiB".
    const std::uint64_t tenths = (bytes * 10 + (1ULL << (shift - 1))) >> shift;
    return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") +
           (mebi ? " MiB" : " KiB");
}

} // namespace

int RunThumbnailer(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string input;
    std::string output;
    try {
        std::optional<std::uint64_t> size;
        std::uint64_t mostBytes = kDefaultMostThumbnailBytes;
        std::uint64_t mostTriangles = kDefaultMostThumbnailTriangles;
        std::vector<std::string> files;
        bool options = true;
        for (std::size_t i = 0; i < args.size(); ++i) {
            const std::string& arg = args[i];
            // Takes the value after "=" or else the next argument. The second way moves i on, so
            // the loop does not see the value again as a file; call it once for each option.
            const auto value = [&](const std::string& name) {
                if (arg.size() > name.size() && arg.starts_with(name + "="))
                    return arg.substr(name.size() + 1);
                if (i + 1 >= args.size())
                    throw UsageFault{name + " needs a value"};
                return args[++i];
            };
            // Only long names may carry "=": "--size=256" matches, "-s=256" does not.
            const auto is = [&](std::string_view name) {
                return arg == name || (name.starts_with("--") && arg.starts_with(std::string(name) + "="));
            };
            // A lone "-" or an empty argument counts as a file, and so does everything after "--",
            // which lets a file name begin with a dash.
            if (!options || arg.size() < 2 || arg.front() != '-') {
                files.push_back(arg);
            } else if (arg == "--") {
                options = false;
            } else if (arg == "-h" || arg == "--help") {
                // Ends the run at once: later arguments are not checked, and neither a size nor
                // files are needed.
                out << kHelp;
                return 0;
            } else if (arg == "-V" || arg == "--version") {
                out << "quorvel-thumbnailer " << QUORVEL_VERSION << '\n';
                return 0;
            } else if (arg.starts_with("-s") && arg.size() > 2 && arg[1] != '-') {
                // The value joined to the short option, as in "-s256".
                size = Number("-s", arg.substr(2), false);
            } else if (is("-s") || is("--size")) {
                // Cut at "=" so that a fault names the option as it was typed, "-s" or "--size".
                size = Number(arg.substr(0, arg.find('=')), value(arg.substr(0, arg.find('='))), false);
            } else if (is("--max-size")) {
                mostBytes = Number("--max-size", value("--max-size"), true);
            } else if (is("--max-triangles")) {
                mostTriangles = Number("--max-triangles", value("--max-triangles"), false);
            } else {
                throw UsageFault{"unknown option " + arg.substr(0, arg.find('='))};
            }
        }
        if (!size)
            throw UsageFault{"-s SIZE is needed"};
        if (files.size() != 2)
            throw UsageFault{"INPUT and OUTPUT.png are needed, and nothing more"};
        // This limit also keeps the casts of the size to int below in range.
        if (*size > 16384)
            throw UsageFault{"-s must be at most 16384"};

        input = PathOfInput(files[0]);
        output = files[1];
        // Refused before anything is read, so that a huge file costs the file manager nothing.
        if (const std::uint64_t bytes = FileSize(input); bytes > mostBytes) {
            err << input << ": a file of " << Bytes(bytes) << " is more than a thumbnail reads (" << Bytes(mostBytes)
                << ", --max-size)\n";
            return 1;
        }
        ReadResult read = ReadModelFile(input);
        if (!read.ok()) {
            err << input;
            // A line of 0 means that the fault belongs to no line, and the message then names only
            // the file.
            if (read.line > 0)
                err << ':' << read.line;
            err << ": Source read error: " << read.fault << '\n';
            return 1;
        }
        const RenderableModel renderable = MakeRenderable(read.model, input, mostTriangles);
        // Tested before the painter is made, so a model with nothing to draw needs no drawing
        // context.
        if (renderable.drawnTriangles == 0) {
            err << input << ": the model has no face to draw\n";
            return 1;
        }
        // Shared by Create, SetModel and Paint, which put their reason here when they fail.
        std::string fault;
        const std::unique_ptr<ModelPainter> painter = ModelPainter::Create(ContextSource::Any, fault);
        if (painter == nullptr) {
            // Told under the program's name, as this fault concerns the drawing context and not
            // the input.
            err << "quorvel-thumbnailer: " << fault << '\n';
            return 1;
        }
        if (!painter->SetModel(renderable, fault)) {
            err << input << ": " << fault << '\n';
            return 1;
        }
        PictureRequest request;
        request.width = static_cast<int>(*size);
        request.height = static_cast<int>(*size);
        const std::optional<RgbaImage> picture = painter->Paint(read.model, renderable, request, fault);
        if (!picture) {
            err << input << ": " << fault << '\n';
            return 1;
        }
        // The PNG is encoded in full before the write is called, so a failure up to here leaves an
        // existing output file as it was.
        if (const WriteResult written = WriteFileAtomically(output, EncodePng(*picture)); !written) {
            err << output << ": Cannot write file: " << written.fault << '\n';
            return 1;
        }
        return 0;
    } catch (const UsageFault& fault) {
        err << "quorvel-thumbnailer: " << fault.text << '\n' << kUsage << '\n';
        return 2;
    }
}

} // namespace quorvel
