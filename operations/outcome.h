// What an action ends in: the one message to show and the files it wrote.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/message.h"

namespace quorvel {

struct Outcome {
    Message message;
    std::vector<std::string> written; // output file names, without folder, in the order written
    bool done = false;                // the action did its work, and message tells it
    bool cancelled = false;           // the user stopped it: there is nothing to show
};

// An action that the user stopped; what it had changed is as it was.
inline Outcome Cancelled(std::vector<std::string> writtenBefore = {}) {
    Outcome outcome;
    outcome.written = std::move(writtenBefore);
    outcome.cancelled = true;
    return outcome;
}

// An action that did its work: text under "Done".
inline Outcome Done(std::string text, std::vector<std::string> written) {
    return Outcome{Message{std::move(text), kTitleDone, MessageIcon::Information}, std::move(written), true};
}

// Refusals that more than one action makes.
constexpr const char* kNoBaseName = "No Base Name";
constexpr const char* kNothingToExtract = "Nothing to Extract";

inline Outcome Refusal(std::string text, const char* title = kTitleNotSaved,
                       MessageIcon icon = MessageIcon::Exclamation) {
    return Outcome{Message{std::move(text), title, icon}, {}, false};
}

// A file that could not be created or written, and the system's reason; the files written
// before it stay.
inline Outcome CannotWrite(const std::string& name, const std::string& reason,
                           std::vector<std::string> writtenBefore = {}) {
    Outcome outcome = Refusal("Cannot write file\r\n" + name + ": " + reason);
    outcome.written = std::move(writtenBefore);
    return outcome;
}

// What an action does with a file of the same name as one of its outputs: the window replaces
// it; the command line may be told to keep it, and the action then writes nothing at all.
enum class ExistingFiles { Replace, Keep };

// What the user said when asked about a file that an output would replace. Replace All answers
// every later question about files that merely exist; a file the action reads is asked about
// still. Skip leaves that file as it is and writes the others.
enum class ReplaceAnswer { Replace, ReplaceAll, Skip, Cancel };

// A file that an output would replace, as the question about it names it.
struct ReplaceQuestion {
    std::string name;     // the output's name, without folder
    bool source = false;  // it is one of the files the action reads
    bool several = false; // the action writes more than one file

    bool operator==(const ReplaceQuestion&) const = default;
};

// What an action may replace: existing files by its outputs' names, as ExistingFiles says, but
// never one of the files it reads (sources, UTF-8 paths), which would be lost with the save.
// With ask given, the action asks instead, before it writes its first file: about a source
// always, about any other existing file when existing is Replace.
struct ReplaceRules {
    ReplaceRules(ExistingFiles keepOrReplace = ExistingFiles::Replace) : existing(keepOrReplace) {} // NOLINT
    ReplaceRules(ExistingFiles keepOrReplace, std::vector<std::string> read)
        : existing(keepOrReplace), sources(std::move(read)) {}

    ExistingFiles existing;
    std::vector<std::string> sources;
    std::function<ReplaceAnswer(const ReplaceQuestion&)> ask;
};

// An output that would replace a file the action reads; nothing has been written.
inline Outcome ReplacingSource(const std::string& name) {
    return Refusal("would replace its own source: " + name);
}

// An output that would replace a file the user asked to keep; nothing has been written.
inline Outcome NotReplacing(const std::string& name) {
    return Refusal("Not replacing existing file\r\n" + name);
}

// The end of a save of one or several files: "File Saved as : NAME !" for one file,
// "Last File Saved : NAME !" for several.
inline Outcome SavedFiles(std::vector<std::string> written, bool several) {
    std::string text = (several ? "Last File Saved : " : "File Saved as : ") + written.back() + " !";
    return Done(std::move(text), std::move(written));
}

} // namespace quorvel
