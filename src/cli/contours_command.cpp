// orvenil-convert contours: the map's isobaths from sonar logs, through the map window's own function.
// orvenil-convert chart: the same isobaths as a Garmin map for the unit's memory card.

#include "chart/chart_messages.h"
#include "chart/depth_chart.h"
#include "cli/command_exit.h"
#include "cli/contours_module.h"
#include "cli/output_guard.h"
#include "contours/bottom_map.h"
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
    BottomSettings settings;
    bool overwrite = false;
};

// A length given on the command line; a decimal comma is welcome, as everywhere in the program.
std::optional<double> length_argument(const std::string& text) {
    const std::optional<double> value = comma_to_dot(text);
    if (!value || !std::isfinite(*value)) {
        return std::nullopt;
    }
    return value;
}

// Reads the options and the positional arguments in any order; gives the problem when they are wrong.
std::optional<std::string> parse_contour_arguments(const std::vector<std::filesystem::path>& args,
                                                   ContourRequest& request) {
    std::vector<std::filesystem::path> positional;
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
        if (arg == "--level") {
            const std::size_t equals = value.rfind('=');
            const auto correction =
                equals == std::string::npos ? std::nullopt : length_argument(value.substr(equals + 1));
            if (!correction || equals == 0) {
                return "--level wants FILE=M, not " + value;
            }
            request.settings.level_corrections_m[value.substr(0, equals)] = *correction;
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
    for (const auto& [file, correction] : request.settings.level_corrections_m) {
        const bool named = std::any_of(request.inputs.begin(), request.inputs.end(),
                                       [&](const auto& input) { return base_name_utf8(input) == file; });
        if (!named) {
            return "--level names " + file + ", which is no input's file name";
        }
    }
    return std::nullopt;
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

// The inputs read as the sonar tab reads them and their bottom made by the map's own function; the failure
// status after saying why when there is no bottom with isobaths.
std::optional<int> read_bottom_map(const ContourRequest& request, BottomMap& map) {
    std::vector<SonarFileTable> tables;
    for (const std::filesystem::path& input : request.inputs) {
        try {
            tables.push_back(parse_sonar_gpx(input));
        } catch (const std::exception& error) {
            return fail(sonar_file_error_text(input, error.what()));
        }
    }
    map = make_bottom_map(sounding_files(tables), request.settings);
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
