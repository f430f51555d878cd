// A build without nlohmann-json, which writes the glTF: the commands are known, and say that
// this quorvel-cli cannot run them.
#include "cli/interchange_commands.h"

#include "cli/cli.h"

namespace quorvel {

int RunInterchange(const InterchangeRun& run) {
    run.fault({}, 0, kTitleNote,
              "this quorvel-cli was built without nlohmann-json and cannot " + run.command + " models");
    return kExitRefused;
}

} // namespace quorvel
