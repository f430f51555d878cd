// --help and --version of a window program, answered before the program starts its toolkit,
// so that both work where there is no display (a terminal over ssh, a package check).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The exit status when the arguments ask for the usage text or the version, which go to
// `out`; nothing when the program should start as usual. Other arguments are left to the
// program and its toolkit.
inline std::optional<int> AnswerInfoOption(const std::vector<std::string>& args, std::string_view program,
                                           std::string_view version, std::string_view usage,
                                           std::ostream& out) {
    for (const std::string& arg : args) {
        if (arg == "--")
            break;
        if (arg == "-h" || arg == "--help") {
            out << usage;
            return 0;
        }
        if (arg == "-V" || arg == "--version") {
            out << program << ' ' << version << '\n';
            return 0;
        }
    }
    return std::nullopt;
}

} // namespace quorvel
