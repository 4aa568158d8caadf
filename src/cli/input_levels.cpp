/*
 * Names the inputs for messages and settings, and resolves the FILE of a --level to indexes into
 * the same list of inputs. A match by path wins over a match by base name, but a base name shared
 * by several inputs is refused before either is used.
 */
#include "cli/input_levels.h"

#include "gpx/path_text.h"

#include <map>
#include <system_error>

namespace orvenil {

namespace {

std::filesystem::path path_of_utf8(const std::string& text) {
    // Going through u8string makes the bytes read as UTF-8; Windows would take a plain string in
    // its code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

bool same_file(const std::filesystem::path& named, const std::filesystem::path& input) {
    std::error_code error;
    // A name that is no existing file counts as no match here, leaving the text comparisons to
    // decide.
    return std::filesystem::equivalent(named, input, error) && !error;
}

} // namespace

std::vector<std::string> input_names(const std::vector<std::filesystem::path>& inputs) {
    std::map<std::string, std::size_t> sharing;
    for (const std::filesystem::path& input : inputs) {
        ++sharing[base_name_utf8(input)];
    }
    std::vector<std::string> names;
    for (const std::filesystem::path& input : inputs) {
        const std::string base_name = base_name_utf8(input);
        // For a/x.gpx, b/x.gpx and c/y.gpx the names are a/x.gpx, b/x.gpx and y.gpx, so two files
        // of one base name keep separate names.
        names.push_back(sharing[base_name] == 1 ? base_name : path_utf8(input));
    }
    return names;
}

std::optional<std::string> inputs_named(const std::string& named,
                                        const std::vector<std::filesystem::path>& inputs,
                                        std::vector<std::size_t>& found) {
    found.clear();
    const std::filesystem::path named_path = path_of_utf8(named);
    std::vector<std::size_t> by_base_name;
    for (std::size_t index = 0; index < inputs.size(); ++index) {
        // Comparing the files themselves lets ./x.gpx match an input given as x.gpx.
        if (path_utf8(inputs[index]) == named || same_file(named_path, inputs[index])) {
            found.push_back(index);
        }
        if (base_name_utf8(inputs[index]) == named) {
            by_base_name.push_back(index);
        }
    }
    if (by_base_name.size() > 1) {
        found.clear();
        return "--level names " + named + ", the file name of both " + path_utf8(inputs[by_base_name[0]]) +
               " and " + path_utf8(inputs[by_base_name[1]]) + ": give the path instead";
    }
    // The base name counts only when no path matched.
    if (found.empty() && by_base_name.size() == 1) {
        found = by_base_name;
    }
    if (found.empty()) {
        return "--level names " + named + ", which is no input's file name";
    }
    return std::nullopt;
}

} // namespace orvenil
