/*
 * Runs the check and info commands over a list of files and writes the results to one stream, as
 * text lines or as a single JSON document. In JSON mode Begin opens the document, each file adds
 * one object to its array, and End closes it. A file that fails does not stop the loop; it only
 * marks the run as failed, which decides the exit code at the end. JSON calls must come in
 * document order, each key before its value and each opened object or array closed again.
 */
#include "cli/check_command.h"

#include <optional>

#include "check/check_model.h"
#include "check/part_table.h"
#include "cli/cli.h"
#include "cli/json_writer.h"
#include "model/fault_found.h"
#include "model/read_file.h"
#include "operations/format.h"

namespace quorvel {

namespace {

constexpr int kSchema = 1;

// The result is text for plain numbers too: 4 gives "4" and 5 gives "4a", so the JSON version is
// always a string.
std::string VersionName(std::int16_t version) {
    return version == 5 ? "4a" : std::to_string(version);
}

// "FILE:LINE: " as compilers begin a line, without the line where there is none; the file's
// control characters written out, as in the other commands' lines.
std::string Place(const std::string& file, std::size_t line) {
    const std::string shown = Escaped(file);
    return line > 0 ? shown + ":" + std::to_string(line) + ": " : shown + ": ";
}

// Leaves the outer object and the "files" array open, so until End only whole array elements may
// be written.
void Begin(JsonWriter& json, std::string_view command) {
    json.BeginObject();
    json.Key("schema");
    json.Integer(kSchema);
    json.Key("command");
    json.String(command);
    json.Key("files");
    json.BeginArray();
}

// Closes what Begin left open, innermost first.
void End(JsonWriter& json) {
    json.EndArray();
    json.EndObject();
    json.Finish();
}

void LineOrNull(JsonWriter& json, std::size_t line) {
    if (line > 0)
        json.Unsigned(line);
    else
        json.Null();
}

// The counts are totals, while the problems array is folded and capped, so errors plus warnings
// can exceed the entries listed. Notes are written here even under quiet, which only the text
// output heeds.
void CheckJson(JsonWriter& json, const std::string& path, const CheckReport& report) {
    json.BeginObject();
    json.Key("file");
    json.String(path);
    json.Key("errors");
    json.Unsigned(report.errors);
    json.Key("warnings");
    json.Unsigned(report.warnings);
    json.Key("unlisted");
    json.Unsigned(report.unlisted);
    json.Key("complete");
    json.Bool(report.complete);
    json.Key("verdict");
    json.String(Verdict(report));
    json.Key("problems");
    json.BeginArray();
    for (const Problem& problem : report.problems) {
        json.BeginObject();
        json.Key("line");
        LineOrNull(json, problem.line);
        json.Key("severity");
        json.String(SeverityName(problem.severity));
        json.Key("text");
        json.String(problem.text);
        json.Key("fault");
        if (problem.fault.empty())
            json.Null();
        else
            json.String(problem.fault);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

// Taking the array by reference fixes its size at three, so the loop cannot run past a corner.
void Triple(JsonWriter& json, const float (&at)[3]) {
    json.BeginArray(JsonWriter::kOnOneLine);
    for (const float value : at)
        json.Number(value);
    json.EndArray();
}

void PartJson(JsonWriter& json, const PartRow& row) {
    json.BeginObject();
    json.Key("name");
    json.String(row.part->name);
    json.Key("vertices");
    json.Unsigned(row.vertices);
    json.Key("faces");
    json.Unsigned(row.faces);
    json.Key("frames");
    json.Unsigned(row.frames);
    json.Key("status");
    json.Integer(row.part->status);
    json.Key("partVersion");
    json.Integer(row.part->partVersion);
    json.Key("material");
    json.BeginObject();
    json.Key("factor");
    json.Number(row.part->materialFactor);
    json.Key("specularComponent");
    json.Number(row.part->specularComponent);
    json.Key("specularPower");
    json.Number(row.part->specularPower);
    json.Key("transparency");
    json.Integer(row.part->useTransparency);
    json.Key("environmentMapping");
    json.Integer(row.part->useEnvMapping);
    json.EndObject();
    json.Key("texture");
    json.String(row.part->textureName);
    json.Key("bump");
    json.String(row.part->bumpName);
    json.Key("bounds");
    // A part without a box gets null, not the zeros that its row still holds.
    if (row.hasBounds) {
        json.BeginObject();
        json.Key("min");
        Triple(json, row.min);
        json.Key("max");
        Triple(json, row.max);
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("facesSkipped");
    json.Unsigned(row.skippedFaces);
    json.EndObject();
}

// A refused file yields only "file", "ok" and "fault"; a consumer must look at "ok" before it
// reads the version, counts or parts.
void InfoJson(JsonWriter& json, const std::string& path, const ReadResult& read) {
    json.BeginObject();
    json.Key("file");
    json.String(path);
    json.Key("ok");
    json.Bool(read.ok());
    if (!read.ok()) {
        json.Key("fault");
        json.BeginObject();
        json.Key("text");
        json.String(read.fault);
        json.Key("found");
        json.String(read.found);
        json.Key("line");
        LineOrNull(json, read.line);
        json.EndObject();
        // The first call closes the fault and this one the file's object, so the function must
        // return here; later keys would land outside the object.
        json.EndObject();
        return;
    }
    const SmfModel& model = read.model;
    const FormatStats stats = FillFormatStats(model);
    json.Key("version");
    json.String(VersionName(stats.version));
    json.Key("counts");
    json.BeginObject();
    json.Key("parts");
    json.Integer(stats.partCount);
    json.Key("vertices");
    json.Integer(stats.vertices);
    json.Key("faces");
    json.Integer(stats.faces);
    json.Key("frames");
    json.Integer(stats.frames);
    json.EndObject();
    json.Key("animated");
    json.Bool(stats.animated);
    json.Key("autoDetail");
    json.Integer(model.autoDetail);
    json.Key("pixelHeight");
    json.Number(model.pixelHeight);
    json.Key("parts");
    json.BeginArray();
    // The rows point into the model inside read, which the caller keeps until this function
    // returns.
    for (const PartRow& row : PartTable(model))
        PartJson(json, row);
    json.EndArray();
    json.EndObject();
}

} // namespace

int RunCheckCommand(const CheckCommandArgs& args, std::ostream& out) {
    CheckOptions options;
    // 0 means no limit. With SIZE_MAX as the cap nothing is left unlisted in practice, so the note
    // about --max-problems below does not appear.
    options.maxProblems = args.maxProblems == 0 ? SIZE_MAX : args.maxProblems;
    JsonWriter json(out);
    if (args.json)
        Begin(json, "check");
    bool failed = false;
    for (const std::string& path : args.files) {
        const CheckReport report = CheckModelFile(path, options);
        // Judged by the totals, not by the problems listed, so neither folding nor the cap can
        // hide an error. A file with 0 errors and 2 warnings fails only under strict, and once
        // set, failed stays set for the later files.
        failed = failed || report.errors > 0 || (args.strict && report.warnings > 0);
        if (args.json) {
            CheckJson(json, path, report);
            continue;
        }
        for (const Problem& problem : report.problems) {
            // Quiet drops notes, and further down the verdict line, but errors and warnings are
            // still printed.
            if (args.quiet && problem.severity == Severity::Note)
                continue;
            out << Place(path, problem.line) << SeverityName(problem.severity) << ": " << Escaped(problem.text)
                << '\n';
        }
        if (args.quiet)
            continue;
        if (report.unlisted > 0) {
            out << Place(path, 0) << "note: " << found::Thousands(report.unlisted)
                << " more problems are not listed (--max-problems " << args.maxProblems << ")\n";
        }
        out << Place(path, 0) << Verdict(report) << '\n';
    }
    if (args.json)
        End(json);
    return failed ? kExitRefused : 0;
}

int RunInfoCommand(const InfoCommandArgs& args, std::ostream& out, const ReadFaultTeller& tellFault) {
    JsonWriter json(out);
    if (args.json)
        Begin(json, "info");
    bool failed = false;
    bool first = true;
    for (const std::string& path : args.files) {
        const ReadResult read = ReadModelFile(path);
        if (!read.ok()) {
            failed = true;
            // Told in every mode, so in JSON mode a refused file is reported here as well as in
            // its own object.
            tellFault(path, read);
        }
        if (args.json) {
            InfoJson(json, path, read);
            continue;
        }
        // Under quiet the text mode still reads each file, for its fault and the exit code, but
        // prints no facts.
        if (!read.ok() || args.quiet)
            continue;
        // Counts the files asked for, not those that read: of two files with one refused, the
        // other still gets its heading.
        if (args.files.size() > 1)
            out << (first ? "" : "\n") << "file: " << Escaped(path) << '\n';
        // Cleared only after a file has printed, so refused files at the start of the list leave
        // no blank line before the first block.
        first = false;
        const FormatStats stats = FillFormatStats(read.model);
        out << "version: " << stats.version << '\n'
            << "parts: " << stats.partCount << '\n'
            << "vertices: " << stats.vertices << '\n'
            << "faces: " << stats.faces << '\n'
            << "frames: " << stats.frames << '\n'
            << "animated: " << (stats.animated ? "yes" : "no") << '\n';
        if (args.table)
            out << '\n' << PartTableText(PartTable(read.model));
    }
    if (args.json)
        End(json);
    return failed ? kExitRefused : 0;
}

} // namespace quorvel
