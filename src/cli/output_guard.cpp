/*
 * Screens a command's OUT path. The overwrite option is taken out of the arguments first, so the
 * rest can be read by position; then each check returns a message to end the command with, or
 * nothing. The checks share no state, so a caller can stop at the first message.
 */
#include "cli/output_guard.h"

#include "gpx/file_io.h"
#include "gpx/path_text.h"

#include <algorithm>
#include <system_error>

namespace orvenil {

bool take_overwrite_option(std::vector<std::filesystem::path>& args) {
    if (args.empty()) {
        return false;
    }
    // The search starts after args[0], which keeps the command name, and the remaining arguments
    // keep their order: "sonar-csv --overwrite a.csv b.gpx" becomes "sonar-csv a.csv b.gpx".
    const auto options = std::remove_if(args.begin() + 1, args.end(), [](const std::filesystem::path& arg) {
        return path_utf8(arg) == overwrite_option;
    });
    const bool given = options != args.end();
    args.erase(options, args.end());
    return given;
}

std::optional<std::string> output_refusal(const std::filesystem::path& out) {
    try {
        check_output_path(out);
        return std::nullopt;
    } catch (const FileError& error) {
        return error.what();
    }
}

std::optional<std::string> output_is_input_problem(const std::filesystem::path& out,
                                                   const std::vector<std::filesystem::path>& inputs) {
    for (const std::filesystem::path& input : inputs) {
        // The files themselves are compared: two spellings of one file, a link or a hard link are the same.
        std::error_code no_such_file;
        // An OUT that does not exist yet sets the error code and compares as false, so it clashes
        // with no input.
        if (std::filesystem::equivalent(out, input, no_such_file)) {
            return "OUT " + path_utf8(out) + " is the input " + path_utf8(input) +
                   ": writing it would destroy that input";
        }
    }
    return std::nullopt;
}

std::optional<std::string> existing_output_problem(const std::filesystem::path& out, bool overwrite) {
    std::error_code unknown;
    if (overwrite || !std::filesystem::exists(out, unknown)) {
        return std::nullopt;
    }
    return "OUT " + path_utf8(out) + " exists; give " + std::string(overwrite_option) + " to replace it";
}

} // namespace orvenil
