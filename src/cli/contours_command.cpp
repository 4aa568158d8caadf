// orvenil-convert contours: the map's isobaths from sonar logs, through the map window's own function.
// orvenil-convert chart: the same isobaths as a Garmin map for the unit's memory card.

#include "chart/chart_messages.h"
#include "chart/depth_chart.h"
#include "cli/command_exit.h"
#include "cli/contours_module.h"
#include "cli/input_levels.h"
#include "cli/output_guard.h"
#include "cli/sonar_inputs.h"
#include "contours/bottom_map.h"
#include "contours/file_levels.h"
#include "contours/isobath_export.h"
#include "gpx/number_text.h"
#include "gpx/path_text.h"
#include "sonar/core/sonar_table.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#define ORVENIL_EXPORT __declspec(dllexport)
#else
#define ORVENIL_EXPORT __attribute__((visibility("default")))
#endif

namespace orvenil {
namespace {

struct ContourRequest {
    std::filesystem::path out;
    std::vector<std::filesystem::path> inputs;
    std::vector<std::string> input_names; // as the corrections and messages name them (input_names)
    BottomSettings settings;
    bool overwrite = false;
    // --level auto: the crossover estimates of the levels for every input without a --level of its own.
    bool automatic_levels = false;
    std::vector<std::size_t> inputs_levelled; // the inputs given a --level FILE=M
    std::vector<std::string> levels_applied;  // what --level auto did, said with the result
};

// A length given on the command line; a decimal comma is welcome, as everywhere in the program.
std::optional<double> length_argument(const std::string& text) {
    const std::optional<double> value = comma_to_dot(text);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

// Each --level FILE=M as a correction of the inputs FILE names; the problem when it names none or is
// ambiguous.
std::optional<std::string> take_levels(const std::vector<std::pair<std::string, double>>& levels,
                                       ContourRequest& request) {
    std::vector<std::size_t> named;
    for (const auto& [file, correction] : levels) {
        if (auto problem = inputs_named(file, request.inputs, named)) {
            return problem;
        }
        for (std::size_t input : named) {
            request.settings.level_corrections_m[request.input_names[input]] = correction;
            request.inputs_levelled.push_back(input);
        }
    }
    return std::nullopt;
}

// Reads the options and the positional arguments in any order; gives the problem when they are wrong.
std::optional<std::string> parse_contour_arguments(const std::vector<std::filesystem::path>& args,
                                                   ContourRequest& request) {
    std::vector<std::filesystem::path> positional;
    std::vector<std::pair<std::string, double>> levels; // FILE as given, M
    for (std::size_t index = 1; index < args.size(); ++index) {
        const std::string arg = path_utf8(args[index]);
        if (arg.rfind("--", 0) != 0) {
            positional.push_back(args[index]);
            continue;
        }
        if (arg == overwrite_option) {
            request.overwrite = true;
            continue;
        }
        if (index + 1 == args.size()) {
            return arg + " needs a value";
        }
        const std::string value = path_utf8(args[++index]);
        if (arg == "--level" && value == "auto") {
            request.automatic_levels = true;
            continue;
        }
        if (arg == "--level") {
            const std::size_t equals = value.rfind('=');
            const auto correction =
                equals == std::string::npos ? std::nullopt : length_argument(value.substr(equals + 1));
            if (!correction || equals == 0) {
                return "--level wants FILE=M or auto, not " + value;
            }
            levels.emplace_back(value.substr(0, equals), *correction);
            continue;
        }
        if (arg == "--max-gap" && value == "auto") {
            request.settings.largest_gap_m.reset();
            continue;
        }
        const std::optional<double> length = length_argument(value);
        if (!length) {
            return arg + " wants a number of metres, not " + value;
        }
        if (arg == "--interval") {
            request.settings.interval_m = *length;
        } else if (arg == "--max-gap") {
            request.settings.largest_gap_m = *length;
        } else if (arg == "--offset") {
            request.settings.transducer_offset_m = *length;
        } else {
            return "unknown option " + arg;
        }
    }
    if (positional.size() < 2) {
        return "contours needs OUT and at least one IN";
    }
    request.out = positional.front();
    request.inputs.assign(positional.begin() + 1, positional.end());
    request.input_names = input_names(request.inputs);
    return take_levels(levels, request);
}

// The settings' faults, an OUT that is one of the files read, or an existing OUT without --overwrite: the
// usage status after saying which; an OUT that saving could never write: the failure status after its reason.
// All before any input is read.
std::optional<int> usage_problem(const ContourRequest& request,
                                 const std::vector<std::filesystem::path>& read_files) {
    if (const auto problem = bottom_settings_problem(request.settings)) {
        return usage(*problem);
    }
    if (const auto problem = output_is_input_problem(request.out, read_files)) {
        return usage(*problem);
    }
    if (const auto refusal = output_refusal(request.out)) {
        return fail(*refusal);
    }
    if (const auto problem = existing_output_problem(request.out, request.overwrite)) {
        return usage(*problem);
    }
    return std::nullopt;
}

// With --level auto, the crossover estimate of every input's level that meets another and has no --level of
// its own joins the settings, to be said with the result; without, each pair of inputs that disagree is
// warned about, with how to set it right. The output is written either way.
void settle_levels(std::span<const SoundingFile> files, ContourRequest& request) {
    const CrossoverLevels levels = crossover_levels(files, request.settings, request.inputs_levelled);
    if (!request.automatic_levels) {
        for (const LevelDisagreement& pair : levels.disagreements) {
            std::cerr << level_disagreement_text(files[pair.first_file].source_file,
                                                 files[pair.second_file].source_file, pair)
                      << '\n';
        }
        if (!levels.disagreements.empty()) {
            std::cerr << "Чтобы выровнять уровни файлов по их пересечениям, добавьте --level auto.\n";
        }
        return;
    }
    for (std::size_t file = 0; file < files.size(); ++file) {
        const bool levelled = std::find(request.inputs_levelled.begin(), request.inputs_levelled.end(),
                                        file) != request.inputs_levelled.end();
        if (!levelled && levels.files[file].crossings > 0) {
            request.settings.level_corrections_m[files[file].source_file] = levels.files[file].correction_m;
            request.levels_applied.push_back(
                level_estimate_text(files[file].source_file, levels.files[file]));
        }
    }
}

void say_levels_applied(const ContourRequest& request) {
    for (const std::string& applied : request.levels_applied) {
        std::cout << applied << '\n';
    }
}

// The inputs read as the sonar tab reads them and their bottom made by the map's own function; the failure
// status after saying why when there is no bottom with isobaths.
std::optional<int> read_bottom_map(ContourRequest& request, BottomMap& map) {
    std::vector<SonarFileTable> tables;
    if (const auto failure = read_sonar_inputs(request.inputs, tables)) {
        return fail(*failure);
    }
    std::vector<SoundingFile> files;
    for (std::size_t input = 0; input < tables.size(); ++input) {
        files.push_back({request.input_names[input], tables[input].points});
    }
    settle_levels(files, request);
    map = make_bottom_map(files, request.settings);
    if (map.surface.status != SurfaceStatus::built) {
        return fail(map.surface.message);
    }
    if (!map.isobaths.message.empty()) {
        return fail(map.isobaths.message);
    }
    return std::nullopt;
}

// The isobaths of the inputs, read as the sonar tab reads them, made by the map's own function.
int contours(const std::vector<std::filesystem::path>& args) {
    ContourRequest request;
    if (const auto problem = parse_contour_arguments(args, request)) {
        return usage(*problem);
    }
    if (!isobath_format_for(request.out)) {
        return usage("OUT must end in .gpx, .kml or .geojson");
    }
    if (const auto status = usage_problem(request, request.inputs)) {
        return *status;
    }
    BottomMap map;
    if (const auto status = read_bottom_map(request, map)) {
        return *status;
    }
    try {
        write_isobaths(map.isobaths.lines, request.out);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    say_levels_applied(request);
    std::cout << bottom_map_status_text(map) << '\n';
    return exit_success;
}

struct ChartOptions {
    std::optional<std::filesystem::path> merge_with;
    std::optional<std::string> name;
};

// Takes the chart's own options out of the arguments; the rest are the contours command's.
std::optional<std::string> take_chart_options(std::vector<std::filesystem::path>& args,
                                              ChartOptions& options) {
    std::vector<std::filesystem::path> rest;
    for (std::size_t index = 0; index < args.size(); ++index) {
        const std::string arg = path_utf8(args[index]);
        if (arg != "--merge" && arg != "--name") {
            rest.push_back(args[index]);
            continue;
        }
        if (index + 1 == args.size()) {
            return arg + " needs a value";
        }
        if (arg == "--merge") {
            options.merge_with = args[++index];
        } else {
            options.name = path_utf8(args[++index]);
        }
    }
    args = std::move(rest);
    return std::nullopt;
}

bool img_name(const std::filesystem::path& path) {
    std::string extension = path_utf8(path.extension());
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".img";
}

// The isobaths of the inputs, as `contours` makes them, written as a chart by the map window's own function.
int chart(std::vector<std::filesystem::path> args) {
    ChartOptions options;
    ContourRequest request;
    if (const auto problem = take_chart_options(args, options)) {
        return usage(*problem);
    }
    if (const auto problem = parse_contour_arguments(args, request)) {
        return usage(*problem);
    }
    if (!img_name(request.out)) {
        return usage("OUT must end in .img");
    }
    std::vector<std::filesystem::path> read_files = request.inputs;
    if (options.merge_with) {
        read_files.push_back(*options.merge_with);
    }
    if (const auto status = usage_problem(request, read_files)) {
        return *status;
    }
    const std::optional<MkgmapCommand> mkgmap = find_mkgmap_on_path();
    if (!mkgmap) {
        return fail(mkgmap_missing_text());
    }
    BottomMap map;
    if (const auto status = read_bottom_map(request, map)) {
        return *status;
    }
    ChartRequest chart_request;
    chart_request.output = request.out;
    chart_request.name = options.name.value_or(chart_name_for(request.inputs.front()));
    chart_request.merge_with = options.merge_with;
    try {
        const ChartResult result = make_depth_chart(map.isobaths, chart_request, *mkgmap);
        say_levels_applied(request);
        std::cout << bottom_map_status_text(map) << '\n'
                  << chart_saved_text(path_utf8(request.out), result.maps.size()) << '\n';
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    return exit_success;
}

} // namespace
} // namespace orvenil

extern "C" ORVENIL_EXPORT int orvenil_contours_command(const std::vector<std::filesystem::path>& args) {
    try {
        if (!args.empty() && orvenil::path_utf8(args[0]) == "chart") {
            return orvenil::chart(args);
        }
        return orvenil::contours(args);
    } catch (const std::exception& error) { // nothing may cross back into the loader unhandled
        return orvenil::fail(error.what());
    }
}
