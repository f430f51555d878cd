/*
 * Turns the words of a command line into a finished command and an exit status. RunCli calls
 * RunCommandLine, which parses the words into a Command, expands wildcards, answers help and
 * version, and then sends the Command with a Run, the shared streams and output rules, to one
 * function per command. Those functions check the options first with Allow, then the values, and
 * only then read model files, so most typing mistakes show before any file is opened. Usage faults
 * are thrown from any depth and caught in RunCommandLine, while faults in files are printed at
 * once and come back as a status.
 */
#include "cli/cli.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "cli/check_command.h"
#include "cli/interchange_commands.h"
#include "cli/render_command.h"
#include "fixer/line_endings.h"
#include "io/atomic_file.h"
#include "io/path_names.h"
#include "model/read_file.h"
#include "operations/file_lists.h"
#include "operations/format.h"
#include "operations/options.h"
#include "operations/output_names.h"
#include "operations/read_batch.h"
#include "operations/write_extracts.h"
#include "operations/write_joined.h"

namespace quorvel {

// Makes text fit for one printed line by writing control characters as visible escapes. An ESC
// byte, 0x1b, becomes the four characters \x1b. Bytes from 0x80 up pass unchanged, so UTF-8 names
// stay readable. A backslash is not doubled, so the result is for display and not for opening a
// file.
std::string Escaped(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        // Where char is signed, a byte of 0x80 or more would be negative, pass the "< 0x20" test
        // below and be escaped with a bad digit index. The unsigned value prevents both.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == '\t')
            shown += "\\t";
        else if (byte < 0x20 || byte == 0x7f) {
            constexpr std::string_view kDigits = "0123456789abcdef";
            // The high half of the byte comes first: 0x7f gives 7 and then f. Both halves lie in 0
            // to 15, so the index stays inside kDigits.
            shown += "\\x";
            shown += kDigits[byte >> 4];
            shown += kDigits[byte & 0xf];
        } else
            shown += c;
    }
    return shown;
}

namespace {

// Printed as a second line after each usage fault that RunCommandLine catches, to point to the
// full help.
constexpr const char* kUsage = "usage: quorvel-cli COMMAND [OPTIONS] FILE...   (quorvel-cli --help for more)";

// The raw string starts right after its opening bracket and ends with a line break, so it is
// printed as it stands. Defaults told here are set elsewhere and have to be changed together: the
// 100 of --max-problems, for one, is also in CheckCommandArgs and in Check.
constexpr const char* kHelp = R"(quorvel-cli - work on SMF model files from the command line

usage: quorvel-cli COMMAND [OPTIONS] FILE...
       quorvel-cli -h | --help | -V | --version

Commands:
  info FILE...               print each model's version, parts, vertices, faces,
                             frames and whether it is animated
        [-v]                 then a table of the parts: vertices, faces, frames,
                             texture and bounding box
        [--json]             one JSON document for all files (schema 1)
  check FILE...              read each file to its end and list every problem:
                             FILE:LINE: error|warning: TEXT, then a verdict
        [--max-problems N]   list at most N problems a file (default 100; 0: all)
        [--strict]           warnings fail the check too
        [--json]             one JSON document for all files (schema 1)
  format FILE...             save a copy of each file named "New" + the file's
                             name, in the output version
  rip FILE --frame N         save frame N of every part as one model (FrameN.smf)
  rip FILE --all             save every frame as its own model (NewFile01.smf ...)
  strip FILE --part N        save part N as a model of its own (named after the part)
  strip FILE --all           save every part as a model of its own
        [--names part|base]  name the files after the parts (01Body.smf ...,
                             the default) or after the base name (NewFile01.smf ...)
  animate FILE...            join the files' first frames into one animated model
                             (NewFile.SMF); every file needs the same counts
  merge FILE...              join the files' first parts into one model (NewFile.SMF)
  fix FILE...                turn bare line feeds into CR LF, in place
  render FILE -o OUTPUT.png  draw the model into a PNG file without a window, from
                             a three-quarter view on a transparent background
        [--size WxH]         the picture's size in pixels (default 800x600)
        [--frame N | --all-frames]
                             frame N (default 1), or one file for each frame:
                             OUTPUT then holds {frame}, e.g. walk_{frame}.png
        [--part N]           part N alone, framed on its own
        [--wireframe]        the triangles' edges alone
        [--yaw D --pitch D]  the view's angles in degrees (default 35 and 25)
  import FILE [-o OUT.smf]   read a model of another format (OBJ, glTF, FBX,
                             COLLADA, STL, PLY, 3DS ...) into one SMF model,
                             animation baked into frames (default output: the
                             file's name with .smf, in the current folder)
        [--fps N]            frames a second taken (default: the file's, else 24)
        [--scale F]          every position times F
  export FILE -o OUT         write the model as OUT's extension says: .gltf or
                             .glb (every frame), .obj, .stl or .ply (one frame)
        [--frame N]          the frame of .obj, .stl and .ply (default 1)
        [--fps N]            the frame rate of .gltf and .glb (default 24)

Options (before or after the files; after "--" every word is a file):
  -s, --smf-version 2|3|4|4a output SMF version
      --bump | --no-bump     v4a bump-map names on or off
      --face-type normalized|unchanged
                             reset the material to 1,0,0,0,0 or keep it
      --base NAME            base name of the output files
      --out-dir DIR          folder for the output files (default: the current one)
  -n, --no-clobber           keep the files that are there: an action that would
                             replace one writes nothing
      --force                replace even a file that the command reads (an
                             output named like one of its own FILEs)
  -v, --verbose              also list every file written, one path a line
  -q, --quiet                print nothing but faults
  -h, --help                 this text
  -V, --version              print the program's name and version

A long option's value may follow "=" (--smf-version=4a), a short one's the
letter (-s4a); short options without a value may stand together (-qn).
Without --smf-version, --bump/--no-bump and --face-type the choices stored by
the desktop program's Preferences apply (v4, no bump, unchanged when none are
stored). Frame and part numbers count from 1. A file listed twice is joined
once. info, format and fix take each file on its own: a fault in one does not
stop the others.

Faults go to standard error, one line each, as compilers tell them:
FILE:LINE: TITLE: TEXT (FILE: TITLE: TEXT where there is no line).
Exit status: 0 done; 1 refused, or a fault in a file (in any of them); 2 a
usage fault. check: 0 when no file has errors (nor, with --strict, warnings),
1 otherwise.
)";

// Thrown for a command line that cannot be carried out as typed; RunCommandLine prints the text
// and returns kExitUsage. It does not derive from std::exception, so a handler for that type would
// not catch it.
struct UsageFault {
    std::string text;
};

// One option of the command line, known by its long name.
struct OptionInfo {
    // Spelled with its dashes, because Parse compares it with the typed word and uses it as the
    // key in Command, where the command functions look it up by the same spelling.
    std::string_view name; // "--base"
    char letter = 0;       // the short form's letter; 0 for none
    // Decides where Parse stores the option: in Command::values when true, in Command::flags when
    // false. Code that asks for the option has to use Value or Has to match.
    bool takesValue = false;
};

// The one list that Parse knows options from. A new option needs a row here and also a place in
// the Allow call of each command that takes it, or in one of the shared lists below; without the
// latter it is parsed and then refused. Letters differ by case: 'V' is the version and 'v' is
// verbose.
constexpr OptionInfo kOptions[] = {
    {"--help", 'h'},
    {"--version", 'V'},
    {"--smf-version", 's', true},
    {"--bump"},
    {"--no-bump"},
    {"--face-type", 0, true},
    {"--base", 0, true},
    {"--out-dir", 0, true},
    {"--frame", 0, true},
    {"--part", 0, true},
    {"--all"},
    {"--names", 0, true},
    {"--fps", 0, true},
    {"--scale", 0, true},
    {"--no-clobber", 'n'},
    {"--force"},
    {"--verbose", 'v'},
    {"--quiet", 'q'},
    {"--output", 'o', true},
    {"--size", 0, true},
    {"--all-frames"},
    {"--wireframe"},
    {"--yaw", 0, true},
    {"--pitch", 0, true},
    {"--json"},
    {"--strict"},
    {"--max-problems", 0, true},
};

// Options that every command takes.
constexpr std::string_view kVerbosityOptions[] = {"--verbose", "--quiet"};
// Options of the commands that write new files.
constexpr std::string_view kWriteOptions[] = {"--smf-version", "--bump",       "--no-bump", "--face-type",
                                              "--out-dir",     "--no-clobber", "--force"};

// Matches the whole name, so a shortened form such as "--verb" is unknown. The pointer leads into
// the constant table and stays valid for the whole run; null means there is no such option.
const OptionInfo* FindOption(std::string_view name) {
    const auto found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                    [name](const OptionInfo& option) { return option.name == name; });
    return found == std::end(kOptions) ? nullptr : &*found;
}

// The counterpart of FindOption for short forms. Parse takes the long name from the row it
// returns, so later code never sees which form was typed.
const OptionInfo* FindLetter(char letter) {
    const auto found = std::find_if(std::begin(kOptions), std::end(kOptions),
                                    [letter](const OptionInfo& option) { return option.letter == letter; });
    return found == std::end(kOptions) ? nullptr : &*found;
}

// The parsed command line; options by their long names, whichever form was typed.
struct Command {
    // The first word that is neither an option nor an option's value; empty when there was none,
    // which RunCommandLine reports after help and version have had their turn.
    std::string name;
    // In the order typed, duplicates included. Wildcard words are replaced by their matches before
    // a command runs.
    std::vector<std::string> files;
    // A repeated option overwrites the earlier value: "-s3 -s4" leaves "4". The std::less<>
    // comparator lets Value search with a string_view without building a string.
    std::map<std::string, std::string, std::less<>> values; // --option VALUE; the last one given
    std::set<std::string, std::less<>> flags;               // --option

    // Looks at flags alone. For an option with a value, such as --frame, this is false even when
    // it was given; use Value for those.
    bool Has(std::string_view flag) const { return flags.contains(flag); }
};

// Options end at "--": what follows is files, even a name that starts with "-".
constexpr std::string_view kEndOfOptions = "--";

// The git and GNU forms: "--name VALUE", "--name=VALUE", "-s VALUE", "-sVALUE", and short
// flags together ("-qn"). A lone "-" is a file name.
Command Parse(const std::vector<std::string>& args) {
    // One pass over the words, in which an option may take the following word as its value and so
    // move the index on. Only the shape is checked here; whether an option suits the command is
    // left to Allow, since the command's name may come after its options.
    Command command;
    // Turns false at "--" and stays so; from then on even "-q" is taken as a plain word.
    bool options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A value attached to the option, or else the next word.
        const auto value = [&](const std::string& typed, std::optional<std::string> attached) {
            // An attached value counts even when it is empty: "--base=" gives an empty value and
            // does not take the next word.
            if (attached)
                return *attached;
            if (i + 1 >= args.size())
                throw UsageFault{typed + " needs a value"};
            // Moves the outer loop's index, so the word is not read again as an option or a file.
            // The word is taken whatever it looks like, which lets "--yaw -20" pass a negative
            // angle.
            return args[++i];
        };
        // The size test comes first, so front() is not called on an empty word, and it also makes
        // a lone "-" a plain word.
        if (!options || arg.size() < 2 || arg.front() != '-') {
            if (command.name.empty())
                command.name = arg;
            else
                command.files.push_back(arg);
        } else if (arg == kEndOfOptions) {
            options = false;
        } else if (arg.starts_with("--")) {
            // Splits at the first "=", so a value may hold more of them: "--base=a=b" gives the
            // value "a=b". Without a "=" the position is npos and substr returns the whole word as
            // the name.
            const std::size_t equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            const OptionInfo* option = FindOption(name);
            if (option == nullptr)
                throw UsageFault{"unknown option " + name};
            std::optional<std::string> attached;
            if (equals != std::string::npos)
                attached = arg.substr(equals + 1);
            if (option->takesValue)
                command.values[name] = value(name, attached);
            else if (attached)
                throw UsageFault{name + " takes no value"};
            else
                command.flags.insert(name);
        } else {
            // Walks the letters after the dash. For "-ns4a", 'n' is stored as a flag and the loop
            // goes on; 's' takes a value, so the rest, "4a", becomes that value and the loop ends.
            for (std::size_t at = 1; at < arg.size(); ++at) {
                const std::string typed = {'-', arg[at]};
                const OptionInfo* option = FindLetter(arg[at]);
                if (option == nullptr)
                    throw UsageFault{"unknown option " + typed};
                if (!option->takesValue) {
                    command.flags.insert(std::string(option->name));
                    continue;
                }
                // Left empty when the letter is the last of the word, as in "-s 4a", so that the
                // value comes from the next word. A "=" after a letter is not skipped: "-s=4a"
                // gives the value "=4a".
                std::optional<std::string> attached;
                if (at + 1 < arg.size())
                    attached = arg.substr(at + 1);
                command.values[std::string(option->name)] = value(typed, attached);
                // The remaining letters were the value, and going on would read them as options.
                break;
            }
        }
    }
    return command;
}

// Every option given must be one of the command's own or one that every command takes.
void Allow(const Command& command, std::initializer_list<std::string_view> own, bool writes) {
    // Built from three sources: the command's own list, the options that every command takes and,
    // with writes set, those of the commands that write new files. Export and render pass false
    // and name --no-clobber themselves, so they refuse --out-dir and --force.
    std::set<std::string_view> ok(own);
    ok.insert(std::begin(kVerbosityOptions), std::end(kVerbosityOptions));
    if (writes)
        ok.insert(std::begin(kWriteOptions), std::end(kWriteOptions));
    const auto check = [&](const std::string& option) {
        if (!ok.contains(option))
            throw UsageFault{option + " does not apply to " + command.name};
    };
    // Values and flags are stored apart, so both are checked. The first option that does not fit
    // ends the command with a usage fault, before any file is read.
    for (const auto& [option, value] : command.values)
        check(option);
    for (const auto& flag : command.flags)
        check(flag);
}

// Returns a reference into command, which has to outlive its use. None and more than one are both
// usage faults.
const std::string& SingleFile(const Command& command) {
    if (command.files.size() != 1)
        throw UsageFault{command.name + " takes one FILE"};
    return command.files.front();
}

// Like SingleFile, but for commands that take a list; the result is a reference into command and
// is never empty.
const std::vector<std::string>& SomeFiles(const Command& command) {
    if (command.files.empty())
        throw UsageFault{command.name + " takes one FILE or more"};
    return command.files;
}

// Empty when the option was not given, which differs from an option given with an empty value. The
// text is not checked here.
std::optional<std::string> Value(const Command& command, std::string_view option) {
    const auto found = command.values.find(option);
    if (found == command.values.end())
        return std::nullopt;
    return found->second;
}

// Starts from the stored settings and replaces just what the command line names. With v3 stored
// and "--no-bump" typed, the version stays 3 and only the bump choice changes.
WriteOptions Options(const Command& command, const SettingsStore& settings) {
    WriteOptions options = ReadSaveOptions(settings);
    if (const auto version = Value(command, "--smf-version")) {
        static const std::map<std::string, OutputVersion, std::less<>> versions = {
            {"2", OutputVersion::V2},
            {"3", OutputVersion::V3},
            {"4", OutputVersion::V4},
            {"4a", OutputVersion::V4a}};
        // The text has to match exactly, so "4A" and "04" are refused.
        const auto found = versions.find(*version);
        if (found == versions.end())
            throw UsageFault{"--smf-version must be 2, 3, 4 or 4a"};
        options.gVersion = found->second;
    }
    // Checked before either flag is applied; otherwise the later test would win without a word,
    // whatever the order typed.
    if (command.Has("--bump") && command.Has("--no-bump"))
        throw UsageFault{"--bump and --no-bump exclude each other"};
    if (command.Has("--bump"))
        options.gBump = BumpNaming::WithBump;
    if (command.Has("--no-bump"))
        options.gBump = BumpNaming::NoBump;
    if (const auto faceType = Value(command, "--face-type")) {
        if (*faceType == "normalized")
            options.gFaceType = FaceType::Normalized;
        else if (*faceType == "unchanged")
            options.gFaceType = FaceType::Unchanged;
        else
            throw UsageFault{"--face-type must be normalized or unchanged"};
    }
    return options;
}

// The --base the user typed, or fallback. Windows would turn a device's name, a stream's or
// one with a dot or blank at its end into something else than the file asked for.
std::string BaseName(const Command& command, std::string fallback) {
    std::optional<std::string> base = Value(command, "--base");
    // The fallback is returned unchecked; the Windows test below concerns only a name that the
    // user typed.
    if (!base)
        return fallback;
#ifdef _WIN32
    if (const std::optional<std::string> fault = WindowsNameFault(*base))
        throw UsageFault{"--base " + *fault};
#endif
    return std::move(*base);
}

// A list position from a 1-based number on the command line.
int Entry(const std::string& option, const std::string& text, std::size_t count) {
    // Reads the text as a decimal number and returns it counted from 0: with a count of 5, "1"
    // gives 0, "5" gives 4, and "0" or "6" is a usage fault.
    int number = 0;
    // from_chars skips no blanks and stops at the first character that is not part of the number,
    // so comparing end with the end of the text refuses "3x". A number too large for int is told
    // through ec.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || end != text.data() + text.size() || number < 1 ||
        static_cast<std::size_t>(number) > count)
        throw UsageFault{option + " must be a number from 1 to " + std::to_string(count)};
    // Here number is at least 1 and at most count, so the result is a valid index into a list of
    // count entries.
    return number - 1;
}


// A window's message on one line: its line breaks become spaces, and whatever else would
// break the line (a name's own control characters) is written out.
std::string OneLine(std::string text) {
    // Pairs are replaced before Escaped runs, which would otherwise print them as \r\n. A line
    // feed on its own is left for Escaped: "a", CR LF, "b", LF, "c" comes out as a b\nc.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.replace(at, 2, " ");
    return Escaped(text);
}

// What a run prints, and where.
struct Run {
    // References, so a Run must not outlive the streams given to RunCli. MakeRun fills the fields
    // by position, so a change to their order has to be made there too.
    std::ostream& out;
    std::ostream& err;
    bool quiet = false;   // nothing but faults
    bool verbose = false; // every file written, too
    // Empty when --out-dir was not given.
    std::string outDir;
    ExistingFiles existing = ExistingFiles::Replace;
    // The files the command reads, which its outputs may not replace; none under --force.
    std::vector<std::string> sources;

    // Builds the rules for a write from this run's choices. Under --no-clobber the files already
    // there are kept; otherwise they may be replaced, except for those in sources.
    ReplaceRules Replacing() const { return ReplaceRules(existing, sources); }
};

Run MakeRun(const Command& command, std::ostream& out, std::ostream& err) {
    // Checked for every command here, so that Report can treat the two as never set together.
    if (command.Has("--quiet") && command.Has("--verbose"))
        throw UsageFault{"--quiet and --verbose exclude each other"};
    return Run{out,
               err,
               command.Has("--quiet"),
               command.Has("--verbose"),
               Value(command, "--out-dir").value_or(std::string()),
               command.Has("--no-clobber") ? ExistingFiles::Keep : ExistingFiles::Replace,
               // Scripts rely on outputs replacing what is there, but never the inputs unless told.
               command.Has("--force") ? std::vector<std::string>() : command.files};
}

// One fault, one line, as compilers tell them so that editors and build logs can jump to it:
// "FILE:LINE: TITLE: TEXT", without the line where there is none, and "TITLE: TEXT" for a
// fault of no one file.
void Fault(const Run& run, const std::string& file, std::size_t line, std::string_view title,
           std::string text) {
    // An empty file means that the fault belongs to no single file, and the line then starts with
    // the title. For the file a.smf and a text of "Cannot read", CR LF, "a.smf", the ending is cut
    // off and the line reads "a.smf: TITLE: Cannot read".
    if (!file.empty()) {
        run.err << Escaped(file);
        // Lines count from 1, so 0 stands for a fault without a line, as Refused passes it.
        if (line > 0)
            run.err << ':' << line;
        run.err << ": ";
        // A window's message names its file after a line break; here the file leads the line.
        if (const std::string named = "\r\n" + file; text.ends_with(named))
            text.resize(text.size() - named.size());
    }
    run.err << title << ": " << OneLine(std::move(text)) << '\n';
}

// Prints the message without a line number and returns the status, so that a caller can tell the
// fault and leave in one statement.
int Refused(const Run& run, const std::string& file, const Message& message) {
    Fault(run, file, 0, message.title, message.text);
    return kExitRefused;
}

// The action's own text on standard output, or its refusal on standard error; then, verbose,
// the files it wrote. With several files, each file's line starts with the file.
int Report(const Run& run, const Outcome& outcome, const std::string& file, bool several) {
    // The streams are kept apart: results go to out and refusals to err. Quiet silences the former
    // but not the latter.
    int exit = kExitDone;
    if (!outcome.done)
        exit = Refused(run, file, outcome.message);
    else if (!run.quiet)
        run.out << (several ? Escaped(file) + ": " : std::string()) << OneLine(outcome.message.text) << '\n';
    // Not tied to outcome.done: whatever the outcome lists as written is printed, also after a
    // refusal.
    if (run.verbose) {
        for (const std::string& name : outcome.written)
            run.out << Escaped(PathInFolder(run.outDir, name)) << '\n';
    }
    return exit;
}

// Reads a model or tells why it could not be read. An empty result means that the fault has
// already been printed, so callers return kExitRefused without a further message.
std::optional<SmfModel> Load(const Run& run, const std::string& path) {
    ReadResult read = ReadModelFile(path);
    if (!read.ok()) {
        Fault(run, path, read.line, kTitleReadError, ReadFaultLine(read));
        return std::nullopt;
    }
    return std::move(read.model);
}

// Runs one file's part of a command over every file; the status is the worst of them.
template <typename EachFile> int ForEachFile(const std::vector<std::string>& files, EachFile each) {
    // The statuses are ordered by weight, so max keeps the worst: done, refused, done gives
    // refused. A status does not end the loop, but an exception does.
    int exit = kExitDone;
    for (const std::string& file : files)
        exit = std::max(exit, each(file));
    return exit;
}

int Info(const Command& command, const Run& run) {
    Allow(command, {"--json"}, false);
    // Filled by position: the third field is table, so for info --verbose means the table of parts
    // and not a list of written files.
    InfoCommandArgs args{SomeFiles(command), command.Has("--json"), run.verbose, run.quiet};
    // RunInfoCommand prints the models itself and calls back for a file it cannot read, so that
    // the fault line looks the same as the one from Load.
    return RunInfoCommand(args, run.out, [&](const std::string& path, const ReadResult& read) {
        Fault(run, path, read.line, kTitleReadError, ReadFaultLine(read));
    });
}

int Check(const Command& command, const Run& run) {
    Allow(command, {"--json", "--strict", "--max-problems"}, false);
    // Also filled by position. The 100 stands when --max-problems is not given; otherwise
    // from_chars overwrites it just below.
    CheckCommandArgs args{SomeFiles(command), command.Has("--json"), command.Has("--strict"), run.quiet, 100};
    if (const auto most = Value(command, "--max-problems")) {
        // The target is unsigned, so a minus sign is refused as not a number, and text after the
        // digits is caught by the test on end. Zero is let through.
        const auto [end, ec] = std::from_chars(most->data(), most->data() + most->size(), args.maxProblems);
        if (ec != std::errc() || end != most->data() + most->size())
            throw UsageFault{"--max-problems must be a number (0 lists every problem)"};
    }
    return RunCheckCommand(args, run.out);
}

int Format(const Command& command, const Run& run, const SettingsStore& settings) {
    Allow(command, {}, true);
    const std::vector<std::string>& files = SomeFiles(command);
    const WriteOptions options = Options(command, settings);
    // Where letter case does not count, "a.smf" and "A.smf" would both become one NewA.smf: the
    // second would silently replace what the first just wrote.
    std::map<std::string, std::string> written; // SameFileKey of an output, as first spelt
    // Each file is read, written and reported before the next is opened, so one model at a time is
    // held and a fault in one leaves the others to go on.
    return ForEachFile(files, [&](const std::string& path) {
        const std::optional<std::string> name = FormatOutputName(FileNameFromPath(path));
        if (name) {
            // emplace keeps the entry that is there, so first->second is the name as the first
            // file spelled it. Where keys ignore case, a.smf enters Newa.smf, and A.smf then meets
            // it with NewA.smf and is refused before it is read. An equal spelling, as when one
            // file is listed twice, goes on to the write.
            const auto [first, fresh] = written.emplace(SameFileKey(PathInFolder(run.outDir, *name)), *name);
            if (!fresh && first->second != *name)
                return Refused(
                    run, path,
                    Refusal(*name + " and " + first->second + " name one file on this system").message);
        }
        std::optional<SmfModel> model = Load(run, path);
        if (!model)
            return kExitRefused;
        const Outcome outcome =
            WriteFormat(FileNameFromPath(path), *model, options, run.outDir, run.Replacing());
        return Report(run, outcome, path, files.size() > 1);
    });
}

// What rip and strip differ in: the list they take an entry of, and the option that picks it.
struct ExtractCommand {
    ExtractKind kind;
    const char* name;
    const char* entryOption;
};
// The names serve both for the dispatch in RunCommandLine and for the messages in Extract, so the
// two cannot drift apart.
constexpr ExtractCommand kRip{ExtractKind::Frames, "rip", "--frame"};
constexpr ExtractCommand kStrip{ExtractKind::Parts, "strip", "--part"};

// Serves rip and strip. Whatever can be judged from the words alone is checked before the file is
// read; the entry's number has to wait until the length of the list is known.
int Extract(const ExtractCommand& what, const Command& command, const Run& run,
            const SettingsStore& settings) {
    // Only strip names its files of all parts after the parts or after the base.
    const bool parts = what.kind == ExtractKind::Parts;
    if (parts)
        Allow(command, {what.entryOption, "--all", "--names", "--base"}, true);
    else
        Allow(command, {what.entryOption, "--all", "--base"}, true);
    const std::string& path = SingleFile(command);
    const auto entry = Value(command, what.entryOption);
    // Equal means that both were given or neither was, and each is a usage fault: exactly one of
    // the two has to say what to extract.
    if (entry.has_value() == command.Has("--all"))
        throw UsageFault{std::string(what.name) + " needs either " + what.entryOption + " N or --all"};
    const auto names = parts ? Value(command, "--names") : std::nullopt;
    // --names goes with --all alone, because a single entry brings its own proposed name.
    if (names && (entry || (*names != "part" && *names != "base")))
        throw UsageFault{"--names must be part or base, with --all"};
    const WriteOptions options = Options(command, settings);
    std::optional<SmfModel> model = Load(run, path);
    if (!model)
        return kExitRefused;
    const EntryList list = FillEntryList(what.kind, *model);
    ExtractRequest request;
    request.entryCount = static_cast<int>(list.entries.size());
    if (entry) {
        // Comes before Entry, which would refuse every number against a count of 0 and blame the
        // command line with kExitUsage. This way the result is a fault of the file, with
        // kExitRefused.
        if (list.entries.empty()) // the file's fault, not the command line's
            return Refused(run, path, Message{OnlyOneEntry(what.kind), kTitleNote, MessageIcon::Information});
        request.choice = ExtractChoice::Selected;
        // "--frame 3" becomes 2 here, since the list counts from 0 and the command line from 1.
        request.selectedEntry = Entry(what.entryOption, *entry, list.entries.size());
        request.baseName =
            ProposedName(what.kind, list.entries[static_cast<std::size_t>(request.selectedEntry)]);
    } else {
        request.choice = ExtractChoice::All;
        // The values were checked above, so whatever is not "base" is "part", typed or by default.
        request.naming = names.value_or("part") == "base" ? NameChoice::BaseName : NameChoice::PartName;
        request.baseName = kDefaultBaseName;
    }
    // Runs after both branches, so a typed --base replaces the proposed name of a single entry as
    // well as the default name of --all.
    request.baseName = BaseName(command, request.baseName);
    return Report(run, WriteExtracts(what.kind, request, *model, options, run.outDir, run.Replacing()), path,
                  false);
}

// Serves animate and merge, which differ in the list that is read and in the final writer. The
// files form one batch: a fault in one of them ends the command with nothing written.
int Join(const Command& command, const Run& run, const SettingsStore& settings, ListSelector list) {
    Allow(command, {"--base"}, true);
    const WriteOptions options = Options(command, settings);
    FileList files; // as the window's list takes them: a file named twice is joined once
    if (!files.Add(SomeFiles(command)))
        return Refused(run, {}, Refusal(kTooManyFiles).message);
    // Reads from the list without duplicates, so a fault's file index counts in files.Paths() and
    // not in command.files. For "a.smf a.smf b.smf", b.smf has index 1 there.
    BatchResult batch = ReadBatch(files.Paths(), list);
    if (!batch.ok()) {
        const BatchFault& at = *batch.faultAt;
        const std::string& path = files.Paths()[at.file];
        // "... Mismatch in" names the file it is about, as the window's message does.
        Fault(run, path, at.line, kTitleReadError, batch.agreementFault ? at.text + " " + path : at.text);
        return kExitRefused;
    }
    // Asked for after the batch was read, so a fault in a file is told before one in --base.
    const std::string base = BaseName(command, kDefaultBaseName);
    const Outcome outcome =
        list == ListSelector::Ani
            ? WriteAni(base, std::move(batch.models), options, run.outDir, run.Replacing())
            : WriteMerge(base, std::move(batch.models), options, run.outDir, run.Replacing());
    return Report(run, outcome, {}, false);
}

// Gathers the options of import and export into one request. Their values are passed on as typed
// text, and an option not given stays empty.
int Interchange(const Command& command, const Run& run, const SettingsStore& settings) {
    const bool import = command.name == "import";
    if (import)
        Allow(command, {"--output", "--fps", "--scale"}, true);
    else
        Allow(command, {"--output", "--fps", "--frame", "--no-clobber"}, false);
    InterchangeRun request;
    request.command = command.name;
    request.files = command.files;
    request.output = Value(command, "--output");
    request.fps = Value(command, "--fps");
    request.scale = Value(command, "--scale");
    request.frame = Value(command, "--frame");
    // Only import writes SMF; export refuses --smf-version and its like in Allow, so it leaves
    // these options at their defaults.
    if (import)
        request.options = Options(command, settings);
    request.outDir = run.outDir;
    request.quiet = run.quiet;
    request.verbose = run.verbose;
    request.existing = run.existing;
    request.out = &run.out;
    request.err = &run.err;
    // Captures run by reference, so the request must not be kept after this call returns. Going
    // through Fault gives these faults the same line form as those of the other commands.
    request.fault = [&run](const std::string& file, std::size_t line, std::string_view title,
                           const std::string& text) { Fault(run, file, line, title, text); };
    // Usage faults found in there have a type of their own; turning them into UsageFault brings
    // them to the common handler, which adds the usage line and returns kExitUsage.
    try {
        return RunInterchange(request);
    } catch (const InterchangeUsageFault& fault) {
        throw UsageFault{fault.text};
    }
}

// Works in place, so none of the options for new files apply, --no-clobber and --force included.
int Fix(const Command& command, const Run& run) {
    Allow(command, {}, false);
    const std::vector<std::string>& files = SomeFiles(command);
    return ForEachFile(
        files, [&](const std::string& path) { return Report(run, FixFile(path), path, files.size() > 1); });
}

int Render(const Command& command, const Run& run) {
    Allow(command,
          {"--output", "--size", "--frame", "--all-frames", "--part", "--wireframe", "--yaw", "--pitch",
           "--no-clobber"},
          false);
    const std::string& path = SingleFile(command);
    RenderOptions options;
    // Empty when -o was not given; the check of the options below runs before anything is drawn.
    options.output = Value(command, "--output").value_or(std::string());
    options.size = Value(command, "--size");
    options.frame = Value(command, "--frame");
    options.allFrames = command.Has("--all-frames");
    options.part = Value(command, "--part");
    options.yaw = Value(command, "--yaw");
    options.pitch = Value(command, "--pitch");
    options.wireframe = command.Has("--wireframe");
    options.existing = run.existing;
    // Runs before Load, so that options are judged before the time is spent on reading a model.
    // RunCommandLine has a handler for RenderUsageFault for this command.
    CheckRenderOptions(options);
    const std::optional<SmfModel> model = Load(run, path);
    if (!model)
        return kExitRefused;
    return Report(run, RenderModel(*model, path, options), path, false);
}

} // namespace

bool HasWildcard(std::string_view word) {
    const std::size_t last = word.find_last_of("/\\");
    const std::string_view name = last == std::string_view::npos ? word : word.substr(last + 1);
    return name.find_first_of("*?") != std::string_view::npos;
}

namespace {

// The steps have an order: parse, expand, help, version, then the command. Both usage faults end
// here in a message and kExitUsage; an exception of another type passes through to the caller.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   SettingsStore& settings, const ExpandWildcards& expand) {
    try {
        Command command = Parse(args);
        // An empty function means no expansion, and the words stay as they are.
        if (expand) {
            std::vector<std::string> files;
            for (const std::string& word : command.files) {
                if (!HasWildcard(word)) {
                    files.push_back(word);
                    continue;
                }
                const std::vector<std::string> matches = expand(word);
                // Ends the whole command at the first pattern without a match, before any file is
                // worked on.
                if (matches.empty()) {
                    err << word << ": no file matches\n";
                    return kExitRefused;
                }
                // Matches take the place of their pattern, so the order of the words is kept. It
                // matters to animate and merge, which join the files in that order.
                files.insert(files.end(), matches.begin(), matches.end());
            }
            command.files = std::move(files);
        }
        // Tested ahead of the command's name and options, so "format --help" and even "--help"
        // beside an option that does not apply print the help.
        if (command.Has("--help") || command.name == "help") {
            out << kHelp;
            return kExitDone;
        }
        // The flag itself is in flags, hence the limit of one: "--version -q" and "--version 4a"
        // are both refused, the second because "4a" was taken as the command's name.
        if (command.Has("--version")) {
            // Scripts of old used --version for the SMF version: say so rather than ignore it.
            if (!command.name.empty() || command.flags.size() > 1 || !command.values.empty())
                throw UsageFault{
                    "--version takes nothing else; the output SMF version is --smf-version (-s)"};
            out << "quorvel-cli " << QUORVEL_VERSION << '\n';
            return kExitDone;
        }
        // Made after the expansion, because it copies command.files as the inputs that outputs
        // must not replace; earlier it would hold the patterns and not the files they match.
        const Run run = MakeRun(command, out, err);
        if (command.name == "info")
            return Info(command, run);
        if (command.name == "check")
            return Check(command, run);
        if (command.name == "format")
            return Format(command, run, settings);
        if (command.name == kRip.name)
            return Extract(kRip, command, run, settings);
        if (command.name == kStrip.name)
            return Extract(kStrip, command, run, settings);
        if (command.name == "animate")
            return Join(command, run, settings, ListSelector::Ani);
        if (command.name == "merge")
            return Join(command, run, settings, ListSelector::Merge);
        if (command.name == "fix")
            return Fix(command, run);
        if (command.name == "import" || command.name == "export")
            return Interchange(command, run, settings);
        if (command.name == "render")
            return Render(command, run);
        // The name is empty when no words were given or when options stood alone, as in "-q".
        throw UsageFault{command.name.empty() ? "no command given" : "unknown command " + command.name};
    } catch (const UsageFault& fault) {
        err << "quorvel-cli: " << fault.text << '\n' << kUsage << '\n';
        return kExitUsage;
    } catch (const RenderUsageFault& fault) {
        err << "quorvel-cli: " << fault.text << '\n' << kUsage << '\n';
        return kExitUsage;
    }
}

} // namespace

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           SettingsStore& settings, const ExpandWildcards& expand) {
    int exit = RunCommandLine(args, out, err, settings, expand);
    // A full disk or a closed pipe behind standard output would otherwise end in "done" with
    // nothing written; standard error can only tell by the status.
    if (!out.flush()) {
        err << "quorvel-cli: cannot write standard output\n";
        // max keeps a heavier status: a usage fault stays kExitUsage, while a finished command
        // becomes refused.
        exit = std::max(exit, kExitRefused);
    }
    // Comes last, so that it covers the message just written about standard output.
    if (!err.flush())
        exit = std::max(exit, kExitRefused);
    return exit;
}

} // namespace quorvel
