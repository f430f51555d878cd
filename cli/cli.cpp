#include "cli/cli.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>

#include "fixer/line_endings.h"
#include "model/read_file.h"
#include "operations/file_lists.h"
#include "operations/format.h"
#include "operations/options.h"
#include "operations/path_names.h"
#include "operations/read_batch.h"
#include "operations/write_joined.h"
#include "operations/write_rips.h"
#include "operations/write_strips.h"

namespace quorvel {

namespace {

constexpr const char* kUsage = "usage: quorvel-cli COMMAND [OPTIONS] FILE...   (quorvel-cli --help for more)";

constexpr const char* kHelp = R"(quorvel-cli - work on SMF model files from the command line

usage: quorvel-cli COMMAND [OPTIONS] FILE...

Commands:
  info FILE                  print the model's version, parts, vertices, faces,
                             frames and whether it is animated
  format FILE                save a copy named "New" + the file's name, in the
                             output version
  rip FILE --frame N         save frame N of every part as one model (FrameN.smf)
  rip FILE --all             save every frame as its own model (NewFile01.smf ...)
  strip FILE --part N        save part N as a model of its own (named after the part)
  strip FILE --all           save every part as a model of its own
        [--names part|base]  name the files after the parts (01Body.smf ...,
                             the default) or after the base name (NewFile01.smf ...)
  animate FILE...            join the files' first frames into one animated model
                             (NewFile.SMF); every file needs the same counts
  merge FILE...              join the files' first parts into one model (NewFile.SMF)
  fix FILE                   turn bare line feeds into CR LF, in place

Options (before or after the files; after "--" every word is a file):
  --base NAME                base name of the output files
  --version 2|3|4|4a         output SMF version
  --bump | --no-bump         v4a bump-map names on or off
  --face-type normalized|unchanged
                             reset the material to 1,0,0,0,0 or keep it
  --out-dir DIR              folder for the output files (default: the current one)
  --help                     this text

Without --version, --bump/--no-bump and --face-type the choices stored by the
desktop program's Preferences apply (v4, no bump, unchanged when none are stored).
Frame and part numbers count from 1. A file listed twice is joined once.

Exit status: 0 done; 1 refused or a fault in a file (told on standard error as
"TITLE: TEXT", then where); 2 a usage fault.
)";

struct UsageFault {
    std::string text;
};

// The parsed command line.
struct Command {
    std::string name;
    std::vector<std::string> files;
    std::map<std::string, std::string> values; // --option VALUE
    std::set<std::string> flags;               // --option
};

const std::set<std::string> kValueOptions = {"--base",  "--version", "--face-type", "--out-dir",
                                             "--frame", "--part",    "--names"};
const std::set<std::string> kFlagOptions = {"--bump", "--no-bump", "--all"};

// Options end at "--": what follows is files, even a name that starts with "-".
constexpr const char* kEndOfOptions = "--";

Command Parse(const std::vector<std::string>& args) {
    Command command;
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (options && arg == kEndOfOptions) {
            options = false;
        } else if (options && kValueOptions.contains(arg)) {
            if (i + 1 >= args.size())
                throw UsageFault{arg + " needs a value"};
            command.values[arg] = args[++i];
        } else if (options && kFlagOptions.contains(arg)) {
            command.flags.insert(arg);
        } else if (options && arg.size() > 1 && arg.front() == '-') {
            throw UsageFault{"unknown option " + arg};
        } else if (command.name.empty()) {
            command.name = arg;
        } else {
            command.files.push_back(arg);
        }
    }
    return command;
}

void Allow(const Command& command, std::initializer_list<const char*> allowed) {
    const std::set<std::string> ok(allowed.begin(), allowed.end());
    for (const auto& [option, value] : command.values) {
        if (!ok.contains(option))
            throw UsageFault{option + " does not apply to " + command.name};
    }
    for (const auto& flag : command.flags) {
        if (!ok.contains(flag))
            throw UsageFault{flag + " does not apply to " + command.name};
    }
}

const std::string& SingleFile(const Command& command) {
    if (command.files.size() != 1)
        throw UsageFault{command.name + " takes one FILE"};
    return command.files.front();
}

WriteOptions Options(const Command& command, const SettingsStore& settings) {
    WriteOptions options = ReadSaveOptions(settings);
    if (const auto found = command.values.find("--version"); found != command.values.end()) {
        static const std::map<std::string, std::int16_t> versions = {{"2", 2}, {"3", 3}, {"4", 4}, {"4a", 5}};
        const auto version = versions.find(found->second);
        if (version == versions.end())
            throw UsageFault{"--version must be 2, 3, 4 or 4a"};
        options.gVersion = version->second;
    }
    if (command.flags.contains("--bump") && command.flags.contains("--no-bump"))
        throw UsageFault{"--bump and --no-bump exclude each other"};
    if (command.flags.contains("--bump"))
        options.gBump = 0;
    if (command.flags.contains("--no-bump"))
        options.gBump = 1;
    if (const auto found = command.values.find("--face-type"); found != command.values.end()) {
        if (found->second == "normalized")
            options.gFaceType = 0;
        else if (found->second == "unchanged")
            options.gFaceType = 1;
        else
            throw UsageFault{"--face-type must be normalized or unchanged"};
    }
    return options;
}

std::string OutDir(const Command& command) {
    const auto found = command.values.find("--out-dir");
    return found == command.values.end() ? std::string() : found->second;
}

std::optional<std::string> Value(const Command& command, const std::string& option) {
    const auto found = command.values.find(option);
    if (found == command.values.end())
        return std::nullopt;
    return found->second;
}

// A list position from a 1-based number on the command line.
int Entry(const std::string& option, const std::string& text, std::size_t count) {
    int number = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size() || number < 1 ||
        static_cast<std::size_t>(number) > count)
        throw UsageFault{option + " must be a number from 1 to " + std::to_string(count)};
    return number - 1;
}

std::string OneLine(std::string text) {
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, "\n");
    return text;
}

// A refusal or a fault on standard error.
int Refused(const Message& message, std::ostream& err) {
    err << message.title << ": " << OneLine(message.text) << '\n';
    return kExitRefused;
}

// The action's own text on standard output, or its refusal on standard error.
int Report(const Outcome& outcome, std::ostream& out, std::ostream& err) {
    if (!outcome.done)
        return Refused(outcome.message, err);
    out << OneLine(outcome.message.text) << '\n';
    return kExitDone;
}

struct Loaded {
    SmfModel model;
    int exit = kExitDone;
};

Loaded Load(const std::string& path, std::ostream& err) {
    ReadResult read = ReadModelFile(path);
    Loaded loaded;
    if (!read.ok()) {
        err << kTitleReadError << ": " << read.fault << '\n' << "file: " << FaultPlace(read, path) << '\n';
        loaded.exit = kExitRefused;
    }
    loaded.model = std::move(read.model);
    return loaded;
}

int Info(const Command& command, std::ostream& out, std::ostream& err) {
    Allow(command, {});
    Loaded loaded = Load(SingleFile(command), err);
    if (loaded.exit != kExitDone)
        return loaded.exit;
    const FormatStats stats = FillFormatStats(loaded.model);
    out << "version: " << stats.version << '\n'
        << "parts: " << stats.partCount << '\n'
        << "vertices: " << stats.vertices << '\n'
        << "faces: " << stats.faces << '\n'
        << "frames: " << stats.frames << '\n'
        << "animated: " << (stats.animated ? "yes" : "no") << '\n';
    return kExitDone;
}

int Format(const Command& command, std::ostream& out, std::ostream& err, const SettingsStore& settings) {
    Allow(command, {"--version", "--bump", "--no-bump", "--face-type", "--out-dir"});
    const std::string& path = SingleFile(command);
    const WriteOptions options = Options(command, settings);
    Loaded loaded = Load(path, err);
    if (loaded.exit != kExitDone)
        return loaded.exit;
    return Report(WriteFormat(FileNameFromPath(path), loaded.model, options, OutDir(command)), out, err);
}

int Rip(const Command& command, std::ostream& out, std::ostream& err, const SettingsStore& settings) {
    Allow(command,
          {"--frame", "--all", "--base", "--version", "--bump", "--no-bump", "--face-type", "--out-dir"});
    const std::string& path = SingleFile(command);
    const auto frame = Value(command, "--frame");
    if (frame.has_value() == command.flags.contains("--all"))
        throw UsageFault{"rip needs either --frame N or --all"};
    const WriteOptions options = Options(command, settings);
    Loaded loaded = Load(path, err);
    if (loaded.exit != kExitDone)
        return loaded.exit;
    const FrameList list = FillFrameList(loaded.model);
    RipRequest request;
    request.entryCount = static_cast<int>(list.entries.size());
    if (frame) {
        if (!list.animated) // the file's fault, not the command line's
            return Refused(Message{kNotAnimated, kTitleNote, MessageIcon::Information}, err);
        request.choice = ExtractChoice::Selected;
        request.selectedEntry = Entry("--frame", *frame, list.entries.size());
        request.baseName = ProposedRipName(list.entries[static_cast<std::size_t>(request.selectedEntry)]);
    } else {
        request.choice = ExtractChoice::All;
        request.baseName = kDefaultBaseName;
    }
    request.baseName = Value(command, "--base").value_or(request.baseName);
    return Report(WriteRips(request, loaded.model, options, OutDir(command)), out, err);
}

int Strip(const Command& command, std::ostream& out, std::ostream& err, const SettingsStore& settings) {
    Allow(command, {"--part", "--all", "--names", "--base", "--version", "--bump", "--no-bump", "--face-type",
                    "--out-dir"});
    const std::string& path = SingleFile(command);
    const auto part = Value(command, "--part");
    if (part.has_value() == command.flags.contains("--all"))
        throw UsageFault{"strip needs either --part N or --all"};
    const auto names = Value(command, "--names");
    if (names && (part || (*names != "part" && *names != "base")))
        throw UsageFault{"--names must be part or base, with --all"};
    const WriteOptions options = Options(command, settings);
    Loaded loaded = Load(path, err);
    if (loaded.exit != kExitDone)
        return loaded.exit;
    const PartList list = FillPartList(loaded.model);
    StripRequest request;
    request.entryCount = static_cast<int>(list.entries.size());
    if (part) {
        if (!list.multiPart)
            return Refused(Message{kOnlyOnePart, kTitleNote, MessageIcon::Information}, err);
        request.choice = ExtractChoice::Selected;
        request.selectedEntry = Entry("--part", *part, list.entries.size());
        request.baseName = ProposedStripName(list.entries[static_cast<std::size_t>(request.selectedEntry)]);
    } else {
        request.choice = ExtractChoice::All;
        request.naming = names.value_or("part") == "base" ? NameChoice::BaseName : NameChoice::PartName;
        request.baseName = kDefaultBaseName;
    }
    request.baseName = Value(command, "--base").value_or(request.baseName);
    return Report(WriteStrips(request, loaded.model, options, OutDir(command)), out, err);
}

int Join(const Command& command, std::ostream& out, std::ostream& err, const SettingsStore& settings,
         ListSelector list) {
    Allow(command, {"--base", "--version", "--bump", "--no-bump", "--face-type", "--out-dir"});
    if (command.files.empty())
        throw UsageFault{command.name + " takes one FILE or more"};
    const WriteOptions options = Options(command, settings);
    FileList files; // as the window's list takes them: a file named twice is joined once
    if (!files.Add(command.files))
        return Refused(Refusal(kTooManyFiles).message, err);
    BatchResult batch = ReadBatch(files.Paths(), list);
    if (!batch.ok())
        return Refused(*batch.fault, err);
    const std::string base = Value(command, "--base").value_or(kDefaultBaseName);
    const Outcome outcome = list == ListSelector::Ani
                                ? WriteAni(base, batch.models, options, OutDir(command))
                                : WriteMerge(base, batch.models, options, OutDir(command));
    return Report(outcome, out, err);
}

int Fix(const Command& command, std::ostream& out, std::ostream& err) {
    Allow(command, {});
    return Report(FixFile(SingleFile(command)), out, err);
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           SettingsStore& settings) {
    const auto options = std::find(args.begin(), args.end(), kEndOfOptions);
    if (std::find(args.begin(), options, "--help") != options || (!args.empty() && args.front() == "help")) {
        out << kHelp;
        return kExitDone;
    }
    try {
        const Command command = Parse(args);
        if (command.name == "info")
            return Info(command, out, err);
        if (command.name == "format")
            return Format(command, out, err, settings);
        if (command.name == "rip")
            return Rip(command, out, err, settings);
        if (command.name == "strip")
            return Strip(command, out, err, settings);
        if (command.name == "animate")
            return Join(command, out, err, settings, ListSelector::Ani);
        if (command.name == "merge")
            return Join(command, out, err, settings, ListSelector::Merge);
        if (command.name == "fix")
            return Fix(command, out, err);
        throw UsageFault{command.name.empty() ? "no command given" : "unknown command " + command.name};
    } catch (const UsageFault& fault) {
        err << "quorvel-cli: " << fault.text << '\n' << kUsage << '\n';
        return kExitUsage;
    }
}

} // namespace quorvel
