// orvenil-convert: the sonar tab's CSV, the route editor's CSV and GPX files and the map's isobaths, from the
// command line.

#include "contours/bottom_map.h"
#include "contours/isobath_export.h"
#include "gpx/file_io.h"
#include "gpx/gpx_reader.h"
#include "gpx/number_text.h"
#include "gpx/path_text.h"
#include "route/core/route_messages.h"
#include "route/core/route_table.h"
#include "sonar/core/sonar_table.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvenil {
namespace {

constexpr int exit_success = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

constexpr std::string_view usage_text = "usage: orvenil-convert {sonar-csv|route-csv|route-gpx} OUT IN...\n"
                                        "       orvenil-convert contours OUT.{gpx|kml|geojson} IN.gpx... "
                                        "[--interval M] [--max-gap M] [--offset M]"
                                        " [--level FILE=M]...";

int usage(std::string_view problem = {}) {
    if (!problem.empty()) {
        std::cerr << "orvenil-convert: " << problem << '\n';
    }
    std::cerr << usage_text << '\n';
    return exit_usage;
}

int fail(std::string_view message) {
    std::cerr << message << '\n';
    return exit_failure;
}

// An output that saving would refuse (a folder, a device, a read-only file) is refused before any input is
// read. Gives the refusal's text, or nothing.
std::optional<std::string> output_refusal(const std::filesystem::path& out) {
    try {
        check_output_path(out);
        return std::nullopt;
    } catch (const FileError& error) {
        return error.what();
    }
}

int sonar_csv(const std::filesystem::path& out, const std::vector<std::filesystem::path>& inputs) {
    if (const auto refusal = output_refusal(out)) {
        return fail(*refusal);
    }
    std::vector<SonarFileTable> tables;
    for (const std::filesystem::path& input : inputs) {
        try {
            tables.push_back(parse_sonar_gpx(input));
        } catch (const std::exception& error) {
            return fail(sonar_file_error_text(input, error.what()));
        }
    }
    const SonarTable table = join_sonar_tables(std::move(tables));
    try {
        write_sonar_csv(table, out);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    std::cout << sonar_success_text(table.row_count(), inputs.size()) << '\n';
    return exit_success;
}

// Appends every input's points in order; the first unreadable input ends the run with its reason.
bool load_route(const std::vector<std::filesystem::path>& inputs, std::vector<PointRecord>& route) {
    for (const std::filesystem::path& input : inputs) {
        try {
            std::vector<PointRecord> points = UniversalGPXParser::parse_gpx_file(input);
            route.insert(route.end(), std::make_move_iterator(points.begin()),
                         std::make_move_iterator(points.end()));
        } catch (const std::exception& error) {
            fail(error.what());
            return false;
        }
    }
    return true;
}

int route_csv(const std::filesystem::path& out, const std::vector<std::filesystem::path>& inputs) {
    if (const auto refusal = output_refusal(out)) {
        return fail(*refusal);
    }
    std::vector<PointRecord> route;
    if (!load_route(inputs, route)) {
        return exit_failure;
    }
    if (route.empty()) {
        return fail(route_empty_csv_text);
    }
    try {
        write_route_csv(route, out);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    std::cout << route_csv_saved_text << '\n';
    return exit_success;
}

int route_gpx(const std::filesystem::path& out, const std::vector<std::filesystem::path>& inputs) {
    if (const auto refusal = output_refusal(out)) {
        return fail(route_gpx_save_error_text(*refusal));
    }
    std::vector<PointRecord> route;
    if (!load_route(inputs, route)) {
        return exit_failure;
    }
    if (route.empty()) {
        return fail(route_empty_gpx_text);
    }
    try {
        write_route_gpx(route, out);
    } catch (const std::exception& error) {
        return fail(route_gpx_save_error_text(error.what()));
    }
    std::cout << route_gpx_saved_text(path_utf8(out)) << '\n';
    return exit_success;
}

struct ContourRequest {
    std::filesystem::path out;
    std::vector<std::filesystem::path> inputs;
    BottomSettings settings;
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
    if (!isobath_format_for(request.out)) {
        return "OUT must end in .gpx, .kml or .geojson";
    }
    return std::nullopt;
}

std::vector<SoundingFile> sounding_files(const std::vector<SonarFileTable>& tables) {
    std::vector<SoundingFile> files;
    for (const SonarFileTable& table : tables) {
        files.push_back({table.source_file, table.points});
    }
    return files;
}

// The isobaths of the inputs, read as the sonar tab reads them, made by the map's own function.
int contours(const std::vector<std::filesystem::path>& args) {
    ContourRequest request;
    if (const auto problem = parse_contour_arguments(args, request)) {
        return usage(*problem);
    }
    if (const auto problem = bottom_settings_problem(request.settings)) {
        return usage(*problem);
    }
    std::vector<SonarFileTable> tables;
    for (const std::filesystem::path& input : request.inputs) {
        try {
            tables.push_back(parse_sonar_gpx(input));
        } catch (const std::exception& error) {
            return fail(sonar_file_error_text(input, error.what()));
        }
    }
    const std::vector<SoundingFile> files = sounding_files(tables);
    const BottomMap map = make_bottom_map(files, request.settings);
    if (map.surface.status != SurfaceStatus::built) {
        return fail(map.surface.message);
    }
    if (!map.isobaths.message.empty()) {
        return fail(map.isobaths.message);
    }
    try {
        write_isobaths(map.isobaths.lines, request.out);
    } catch (const std::exception& error) {
        return fail(error.what());
    }
    std::cout << bottom_map_status_text(map) << '\n';
    return exit_success;
}

int run(const std::vector<std::filesystem::path>& args) {
    if (!args.empty() && path_utf8(args[0]) == "contours") {
        return contours(args);
    }
    if (args.size() < 3) {
        return usage();
    }
    const std::string command = path_utf8(args[0]);
    const std::filesystem::path& out = args[1];
    const std::vector<std::filesystem::path> inputs(args.begin() + 2, args.end());
    if (command == "sonar-csv") {
        return sonar_csv(out, inputs);
    }
    if (command == "route-csv") {
        return route_csv(out, inputs);
    }
    if (command == "route-gpx") {
        return route_gpx(out, inputs);
    }
    return usage();
}

} // namespace
} // namespace orvenil

#ifdef _WIN32
// Wide arguments keep file names that the ANSI code page cannot spell; the console shows the UTF-8 texts.
int wmain(int argc, wchar_t** argv) {
    SetConsoleOutputCP(CP_UTF8);
    std::vector<std::filesystem::path> args(argv + 1, argv + argc);
    return orvenil::run(args);
}
#else
int main(int argc, char** argv) {
    std::vector<std::filesystem::path> args(argv + 1, argv + argc);
    return orvenil::run(args);
}
#endif
