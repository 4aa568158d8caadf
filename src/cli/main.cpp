// orvenil-convert: the sonar tab's CSV, the route editor's CSV and GPX files and the map's isobaths, from the
// command line.

#include "cli/command_exit.h"
#include "cli/contours_module.h"
#include "cli/output_guard.h"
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
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace orvenil {
namespace {

// What a table command's arguments say after its name: OUT, the inputs, and whether OUT may be replaced.
struct TableRequest {
    std::filesystem::path out;
    std::vector<std::filesystem::path> inputs;
    bool overwrite = false;
};

// Checks OUT before any input is read: never one of the inputs, never a file that cannot be written (its
// reason, exit 1, through `refusal_text`), never an existing file without --overwrite. The exit status when
// the command must end.
template <typename RefusalText>
std::optional<int> output_check(const TableRequest& request, RefusalText refusal_text) {
    if (const auto problem = output_is_input_problem(request.out, request.inputs)) {
        return usage(*problem);
    }
    if (const auto refusal = output_refusal(request.out)) {
        return fail(refusal_text(*refusal));
    }
    if (const auto problem = existing_output_problem(request.out, request.overwrite)) {
        return usage(*problem);
    }
    return std::nullopt;
}

std::string as_it_is(const std::string& text) {
    return text;
}

int sonar_csv(const TableRequest& request) {
    if (const auto status = output_check(request, as_it_is)) {
        return *status;
    }
    const auto& out = request.out;
    const auto& inputs = request.inputs;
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

// What the route's two formats say, and how each is written.
struct RouteFormat {
    std::string_view empty_text;
    void (*write)(std::span<const PointRecord> points, const std::filesystem::path& path);
    std::string (*failure_text)(const std::string& reason);
    std::string (*saved_text)(const std::filesystem::path& out);
};

const RouteFormat route_csv_format{
    route_empty_csv_text, write_route_csv, as_it_is,
    [](const std::filesystem::path&) { return std::string(route_csv_saved_text); }};

const RouteFormat route_gpx_format{
    route_empty_gpx_text, write_route_gpx,
    [](const std::string& reason) { return route_gpx_save_error_text(reason); },
    [](const std::filesystem::path& out) { return route_gpx_saved_text(path_utf8(out)); }};

int write_route(const TableRequest& request, const RouteFormat& format) {
    if (const auto status = output_check(request, format.failure_text)) {
        return *status;
    }
    std::vector<PointRecord> route;
    if (!load_route(request.inputs, route)) {
        return exit_failure;
    }
    if (route.empty()) {
        return fail(format.empty_text);
    }
    try {
        format.write(route, request.out);
    } catch (const std::exception& error) {
        return fail(format.failure_text(error.what()));
    }
    std::cout << format.saved_text(request.out) << '\n';
    return exit_success;
}

int run(std::vector<std::filesystem::path> args) {
    ignore_file_size_signal();
    if (!args.empty() && (path_utf8(args[0]) == "contours" || path_utf8(args[0]) == "chart")) {
        return run_contours_module(args);
    }
    TableRequest request;
    request.overwrite = take_overwrite_option(args);
    if (args.size() < 3) {
        return usage();
    }
    const std::string command = path_utf8(args[0]);
    request.out = args[1];
    request.inputs.assign(args.begin() + 2, args.end());
    if (command == "sonar-csv") {
        return sonar_csv(request);
    }
    if (command == "route-csv") {
        return write_route(request, route_csv_format);
    }
    if (command == "route-gpx") {
        return write_route(request, route_gpx_format);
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
    return orvenil::run(std::move(args));
}
#else
int main(int argc, char** argv) {
    std::vector<std::filesystem::path> args(argv + 1, argv + argc);
    return orvenil::run(std::move(args));
}
#endif
