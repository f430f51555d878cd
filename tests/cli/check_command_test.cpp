// quorvel-cli check, info -v and the --json documents, parsed as a script would read them.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli/cli.h"
#include "cli/json_writer.h"
#include "tests/support/test_support.h"

namespace quorvel {
namespace {

// What a script would see of one run: the exit status and the two output streams kept apart.
struct CliRun {
    int exit;
    std::string out, err;
};

// Runs the command line within the test process, on a folder and a settings store that each test
// gets new, so nothing carries over from one test to the next.
class CheckCommandTest : public ::testing::Test {
protected:
    // The arguments start with the command, without the program's name.
    CliRun Cli(std::vector<std::string> args) {
        std::ostringstream out, err;
        const int exit = RunCli(args, out, err, settings);
        return CliRun{exit, out.str(), err.str()};
    }

    // Returns the path in the form it is given to the command, as the same text must come back in
    // the output.
    std::string Write(const std::string& name, const std::string& text) {
        test::WriteBytes(dir / name, text);
        return dir / name;
    }

    test::TempDir dir;
    test::MemorySettingsStore settings;
};

// One part, three vertices (the third a normal of half length), one face.
const std::string kModel = "C3DMODEL\r\n4\r\n1\r\n0,50.000000\r\nBody\r\n0\r\n0\r\n3,1,1,0\r\n1,0,0,0,0,\r\n"
                           "0,0,0,0,0,1,0,0\r\n1,0,0,0,0,1,1,0\r\n0,1.5,0,0,0,0.5,0,1\r\n0,1,2\r\n";

TEST_F(CheckCommandTest, EveryProblemOneLineThenAVerdictAndTheExitStatus) {
    std::string sound = kModel;
    // The text found starts at the third vertex's normal, 0,0,0.5, and 11 is its length in
    // characters. It becomes 0,0,1, of length 1, which removes the one warning that kModel draws.
    // If kModel no longer held the text, find would return npos and replace would throw.
    sound.replace(sound.find("0,0,0.5,0,1"), 11, "0,0,1,0,1");
    const std::string good = Write("good.smf", sound);
    const std::string warned = Write("warned.smf", kModel);
    std::string broken = kModel;
    broken.replace(broken.find("1,0,0,0,0,1,1,0"), 15, "1,0,oops,0,0,1,1,0");
    broken.replace(broken.find("0,1,2"), 5, "0,1,x");
    const std::string bad = Write("bad.smf", broken);

    // Warnings alone leave the status at 0 unless --strict is given, and one bad file among
    // several makes it 1. With -q the verdict goes but the problems stay. A limit of 1 lists the
    // first of three problems and tells of 2 more, while the verdict still counts all of them.
    const struct {
        std::vector<std::string> args;
        int exit;
        std::string out;
    } cases[] = {
        {{"check", good}, 0, good + ": no problems\n"},
        {{"check", warned},
         0,
         warned + ":12: warning: vertex 3 of frame 1 of part Body has a normal of length 0.5, not 1\n" + warned +
             ": 0 errors, 1 warning\n"},
        {{"check", "--strict", warned},
         1,
         warned + ":12: warning: vertex 3 of frame 1 of part Body has a normal of length 0.5, not 1\n" + warned +
             ": 0 errors, 1 warning\n"},
        {{"check", bad, good},
         1,
         bad + ":11: error: Vert Z: 'oops' is not a number\n" + bad +
             ":12: warning: vertex 3 of frame 1 of part Body has a normal of length 0.5, not 1\n" + bad +
             ":13: error: Face v3: 'x' is not a whole number\n" + bad + ": 2 errors, 1 warning\n" + good +
             ": no problems\n"},
        {{"check", "-q", bad},
         1,
         bad + ":11: error: Vert Z: 'oops' is not a number\n" + bad +
             ":12: warning: vertex 3 of frame 1 of part Body has a normal of length 0.5, not 1\n" + bad +
             ":13: error: Face v3: 'x' is not a whole number\n"},
        {{"check", "--max-problems", "1", bad},
         1,
         bad + ":11: error: Vert Z: 'oops' is not a number\n" + bad +
             ": note: 2 more problems are not listed (--max-problems 1)\n" + bad + ": 2 errors, 1 warning\n"},
        {{"check", dir / "none.smf"},
         1,
         (dir / "none.smf") + ": error: File cannot be opened: No such file or directory\n" + (dir / "none.smf") +
             ": 1 error, 0 warnings\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exit, c.exit);
        EXPECT_EQ(run.out, c.out);
        // Problems are the result of a check, so they go to the standard output, even for a file
        // that cannot be opened.
        EXPECT_EQ(run.err, "");
    }
}

// A file name's control characters are written out, so that each problem stays on its line.
TEST_F(CheckCommandTest, FileNamesAreEscapedAsInTheOtherCommands) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows takes no control characters in file names";
#else
    const std::string path = Write("two\nlines\t.smf", kModel);
    // The same name with each control character written as a backslash and a letter. Printed raw,
    // the newline would split every problem over two lines.
    const std::string shown = dir / "two\\nlines\\t.smf";
    CliRun run = Cli({"check", path});
    EXPECT_EQ(run.out, shown + ":12: warning: vertex 3 of frame 1 of part Body has a normal of length 0.5, not 1\n" +
                           shown + ": 0 errors, 1 warning\n");
    // The path is given twice because info heads its output with the file's name when there are
    // several files; for a single one it starts with the version.
    run = Cli({"info", path, path});
    // Takes only the first line, its line end included. A raw newline in the name would cut it off
    // after "two".
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), "file: " + shown + "\n");
#endif
}

// Covers a missing file, a value that is no number, and options that belong to other commands.
TEST_F(CheckCommandTest, UsageFaults) {
    const std::string good = Write("good.smf", kModel);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"check"}, "quorvel-cli: check takes one FILE or more\n"},
        {{"check", "--max-problems", "many", good}, "quorvel-cli: --max-problems must be a number (0 lists every problem)\n"},
        {{"check", "--out-dir", "x", good}, "quorvel-cli: --out-dir does not apply to check\n"},
        {{"info", "--strict", good}, "quorvel-cli: --strict does not apply to info\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.exit, kExitUsage);
        // Cuts the message off where the usage text begins, so that rewording the usage does not
        // break this test. Without a usage text find returns npos and the whole message is
        // compared.
        EXPECT_EQ(run.err.substr(0, run.err.find("usage: ")), c.err);
    }
}

TEST_F(CheckCommandTest, InfoVerboseAddsThePartTable) {
    // Each part is given as name, vertices, frames and faces.
    const std::string path = Write("model.smf", test::SmfText({{"Lid", 3, 1, 2}, {"Barrel body", 4, 2, 1}}));
    const CliRun run = Cli({"info", "-v", path});
    EXPECT_EQ(run.exit, 0);
    // The total of vertices counts each frame: 3 in one frame and 4 in two make 3 + 8 = 11. Faces
    // do not repeat with the frames, so they are 2 + 1 = 3. The longer name, Barrel body, sets the
    // width of the name column.
    EXPECT_EQ(run.out, "version: 4\nparts: 2\nvertices: 11\nfaces: 3\nframes: 1\nanimated: no\n\n"
                       "#  name         vertices  faces  frames  texture   bounding box\n"
                       "1  Lid                 3      2       1  body.bmp  1,1,0 .. 1,3,0\n"
                       "2  Barrel body         4      1       2  body.bmp  1,1,0 .. 2,4,0\n");
}

TEST_F(CheckCommandTest, InfoJsonHoldsEveryFileAndPartWithPointsWhateverTheLocale) {
    // A locale with a decimal comma, where the C library has one: the document keeps its points.
    const bool comma = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    const std::string path = Write("model.smf", kModel);
    const std::string missing = dir / "none.smf";
    const CliRun run = Cli({"info", "--json", path, missing});
    // Put back straight after the run and before the first assertion, as a failed ASSERT leaves
    // the test and would otherwise carry the locale over to later ones.
    std::setlocale(LC_ALL, "C");
    // One missing file makes the status 1, but the document still holds the good file, and the
    // fault is told on the error stream as well as in the JSON.
    EXPECT_EQ(run.exit, 1);
    EXPECT_EQ(run.err, missing + ": Source read error: File cannot be opened: No such file or directory\n");
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["command"], "info");
    ASSERT_EQ(doc["files"].size(), 2U);
    const nlohmann::json& file = doc["files"][0];
    EXPECT_EQ(file["file"], path);
    EXPECT_EQ(file["ok"], true);
    // The version is a string in the document, not a number.
    EXPECT_EQ(file["version"], "4");
    EXPECT_EQ(file["counts"], (nlohmann::json{{"parts", 1}, {"vertices", 3}, {"faces", 1}, {"frames", 1}}));
    EXPECT_EQ(file["pixelHeight"], 50.0);
    const nlohmann::json& part = file["parts"][0];
    EXPECT_EQ(part["name"], "Body");
    EXPECT_EQ(part["material"]["factor"], 1.0);
    // The largest x is 1, from the second vertex, and the largest y is 1.5, from the third.
    EXPECT_EQ(part["bounds"]["max"], (nlohmann::json{1.0, 1.5, 0.0}));
    EXPECT_EQ(part["facesSkipped"], 0);
    EXPECT_EQ(doc["files"][1]["ok"], false);
    // The line is null, not 0 or left out, as a file that was not opened has no line to name.
    EXPECT_EQ(doc["files"][1]["fault"],
              (nlohmann::json{{"text", "File cannot be opened"}, {"found", "No such file or directory"}, {"line", nullptr}}));
    // The y of 1.5 in kModel would appear as 1,5 if numbers were written by the locale. The
    // message tells whether the locale with the comma was in force.
    EXPECT_EQ(run.out.find("1,5"), std::string::npos) << (comma ? "with a decimal comma" : "in C");
}

TEST_F(CheckCommandTest, CheckJsonListsTheProblemsWithLineSeverityAndText) {
    std::string broken = kModel;
    broken.replace(broken.find("0,1,2"), 5, "0,1,x");
    const std::string bad = Write("bad.smf", broken);
    const CliRun run = Cli({"check", "--json", bad});
    EXPECT_EQ(run.exit, 1);
    const nlohmann::json doc = nlohmann::json::parse(run.out);
    EXPECT_EQ(doc["schema"], 1);
    EXPECT_EQ(doc["command"], "check");
    const nlohmann::json& file = doc["files"][0];
    EXPECT_EQ(file["errors"], 1);
    EXPECT_EQ(file["warnings"], 1);
    EXPECT_EQ(file["complete"], true);
    EXPECT_EQ(file["verdict"], "1 error, 1 warning");
    EXPECT_EQ(file["problems"][1], (nlohmann::json{{"line", 13},
                                                   {"severity", "error"},
                                                   {"text", "Face v3: 'x' is not a whole number"},
                                                   {"fault", "Face v3"}}));
    // A warning carries no fault of the reader, but the key is there with null.
    EXPECT_EQ(file["problems"][0]["fault"], nullptr);
}

// The part of JSON Schema that the tree's schema uses, enough to hold the output to it: a
// fault names the path of the value that does not fit.
class SchemaCheck {
public:
    // Keeps the whole schema, as references are looked up from its root however deep the check has
    // gone.
    explicit SchemaCheck(nlohmann::json schema) : m_root(std::move(schema)) {}

    // Returns an empty string when the value fits; otherwise the first misfit, with its path from
    // the root $, such as $.files[0].
    std::string Fault(const nlohmann::json& value) const { return Fault(m_root, value, "$"); }

private:
    // Goes by how the parser stored the number: 1 is an integer and a number, 1.0 only a number. A
    // type name not listed here fits no value.
    static bool HasType(const nlohmann::json& value, const std::string& type) {
        if (type == "integer")
            return value.is_number_integer();
        if (type == "number")
            return value.is_number();
        if (type == "string")
            return value.is_string();
        if (type == "boolean")
            return value.is_boolean();
        if (type == "object")
            return value.is_object();
        if (type == "array")
            return value.is_array();
        return type == "null" && value.is_null();
    }

    // Returns at the first misfit and calls itself for members and items, adding to the path in
    // "at" on the way. Keywords of the schema that are not handled here are passed over in
    // silence, so a rule newly used in the schema is tested only once it is added here.
    std::string Fault(const nlohmann::json& schema, const nlohmann::json& value, const std::string& at) const {
        if (schema.contains("$ref")) {
            // Only the part after the last slash is used, so "#/$defs/part" looks up "part" in the
            // root's $defs. The definition must exist, as looking up a missing key in a const json
            // is undefined. Other keywords next to the reference are not looked at.
            const std::string ref = schema["$ref"];
            return Fault(m_root["$defs"][ref.substr(ref.rfind('/') + 1)], value, at);
        }
        // One option that fits is enough. If none does, the options' own faults are dropped and
        // only the place is told, since each option would fail for a different reason.
        if (schema.contains("anyOf")) {
            for (const auto& option : schema["anyOf"])
                if (Fault(option, value, at).empty())
                    return {};
            return at + " fits none of anyOf";
        }
        if (schema.contains("const") && value != schema["const"])
            return at + " is not " + schema["const"].dump();
        if (schema.contains("enum") && std::find(schema["enum"].begin(), schema["enum"].end(), value) == schema["enum"].end())
            return at + " is none of " + schema["enum"].dump();
        if (schema.contains("type")) {
            // A schema may give one type or a list, such as string or null. A single one is made
            // into a list, so both go the same way.
            const nlohmann::json types = schema["type"].is_array() ? schema["type"] : nlohmann::json::array({schema["type"]});
            if (std::none_of(types.begin(), types.end(), [&](const nlohmann::json& t) { return HasType(value, t); }))
                return at + " is not of type " + types.dump();
        }
        if (value.is_object()) {
            for (const auto& key : schema.value("required", nlohmann::json::array()))
                if (!value.contains(key))
                    return at + " lacks " + key.get<std::string>();
            // Stricter than JSON Schema's default: a member that the schema does not name is a
            // fault, whether or not the schema forbids extra members. A member newly written by
            // the commands therefore fails the test until the schema describes it.
            const nlohmann::json properties = schema.value("properties", nlohmann::json::object());
            for (const auto& [key, item] : value.items()) {
                if (!properties.contains(key))
                    return at + "." + key + " is not in the schema";
                if (std::string fault = Fault(properties[key], item, at + "." + key); !fault.empty())
                    return fault;
            }
        }
        if (value.is_array()) {
            // Without limits in the schema the defaults of 0 and SIZE_MAX let any length pass.
            if (value.size() < schema.value("minItems", std::size_t{0}) || value.size() > schema.value("maxItems", SIZE_MAX))
                return at + " has " + std::to_string(value.size()) + " items";
            // The test for "items" stands in the loop's condition, so an array whose items are not
            // described is checked for its length alone.
            for (std::size_t i = 0; i < value.size() && schema.contains("items"); ++i)
                if (std::string fault = Fault(schema["items"], value[i], at + "[" + std::to_string(i) + "]"); !fault.empty())
                    return fault;
        }
        return {};
    }

    nlohmann::json m_root;
};

TEST_F(CheckCommandTest, BothDocumentsFitTheSchemaInTheTree) {
    const SchemaCheck schema(nlohmann::json::parse(test::ReadBytes(QUORVEL_SCHEMA)));
    std::string broken = kModel;
    broken.replace(broken.find("0,1,2"), 5, "0,1,x");
    // Three kinds of entry for each command: a model that reads and draws a warning, one with an
    // error, and one that cannot be opened.
    const std::vector<std::string> files = {Write("good.smf", kModel), Write("bad.smf", broken), dir / "none.smf"};
    for (const char* command : {"info", "check"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> args = {command, "--json"};
        args.insert(args.end(), files.begin(), files.end());
        // Only the output is used here; the status cannot be 0, as one file is missing.
        const nlohmann::json doc = nlohmann::json::parse(Cli(args).out);
        EXPECT_EQ(schema.Fault(doc), "");
        // A file that fails still has its entry, so a script can match entries to its arguments by
        // their position.
        EXPECT_EQ(doc["files"].size(), 3U);
    }
    // The check fails what does not fit.
    EXPECT_EQ(schema.Fault(nlohmann::json{{"schema", 1}, {"command", "info"}, {"files", {{{"file", "a"}}}}}),
              "$.files[0] fits none of anyOf");
}

TEST(JsonWriter, TextFromModelsIsAlwaysValidJsonText) {
    const struct {
        std::string bytes;
        std::string json;
    } cases[] = {
        {"plain", "\"plain\""},
        {"quote \" and \\", "\"quote \\\" and \\\\\""},
        {"tab\there\x01", "\"tab\\there\\u0001\""},
        {"caf\xC3\xA9", "\"caf\xC3\xA9\""},        // UTF-8 as it is
        {"caf\xE9", "\"caf\xC3\xA9\""},            // Latin-1 made UTF-8
        {"\xED\xA0\x80", "\"\xC3\xAD\xC2\xA0\xC2\x80\""}, // a surrogate is no UTF-8
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        JsonWriter json(out);
        json.String(c.bytes);
        EXPECT_EQ(out.str(), c.json);
        // A second opinion from another parser, which also refuses strings that are not valid
        // UTF-8, so the expected texts above are themselves held to the standard.
        EXPECT_TRUE(nlohmann::json::accept(out.str()));
    }
}

} // namespace
} // namespace quorvel
