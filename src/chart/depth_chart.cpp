/*
 * Turns isobaths into a Garmin map set by running mkgmap in a temporary folder, and writes the
 * output only once the result has passed its checks. make_depth_chart inspects the map set to
 * merge with, picks a free map number and tests the output path before the slow run starts. Then
 * it writes the inputs, runs the child, and compares the map list of the result with the maps that
 * were expected. The helpers report trouble by throwing ChartError through refuse or failed, so a
 * step is reached only when those before it succeeded.
 */
#include "chart/depth_chart.h"

#include "chart/chart_messages.h"
#include "chart/child_process.h"
#include "chart/depth_osm.h"
#include "chart/temp_folder.h"
#include "contours/contour_messages.h"
#include "gpx/file_io.h"
#include "gpx/path_text.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

namespace orvenil {
namespace {

// A map number is the family followed by four digits, so family 4270 owns 42700001 to 42709999
// here.
constexpr std::uint32_t numbers_per_family = 10'000;
constexpr std::size_t shown_output_lines = 6;

// The bytes are kept beside the parsed archive because they are later copied into the temporary
// folder for mkgmap.
struct ExistingMapSet {
    std::string bytes;
    ImgArchive archive;
    std::vector<MpsMap> maps;
};

// For reasons that lie in the existing map set: the kind cannot_merge lets a caller tell them from
// failed, since a separate chart may still be possible.
[[noreturn]] void refuse(const std::string& text) {
    throw ChartError(ChartFailure::cannot_merge, text);
}

[[noreturn]] void failed(const std::string& text) {
    throw ChartError(ChartFailure::failed, text);
}

// Family and number identify a map; the product and the texts are not compared.
bool same_map(const MpsMap& a, const MpsMap& b) {
    return a.family == b.family && a.number == b.number;
}

// Every map of every map list (a set made by other programs may keep MAPSOURC.MPS or BLUCHART.MPS).
MpsContents all_map_lists(const ImgArchive& archive) {
    MpsContents all;
    for (const ImgSubfile* list : archive.with_extension("MPS")) {
        MpsContents contents = read_mps(list->bytes);
        for (MpsMap& map : contents.maps) {
            // A map listed in two lists is kept once, as first seen. Product families may repeat,
            // as they are only searched for a value.
            const bool known = std::any_of(all.maps.begin(), all.maps.end(),
                                           [&](const MpsMap& seen) { return same_map(seen, map); });
            if (!known) {
                all.maps.push_back(std::move(map));
            }
        }
        all.product_families.insert(all.product_families.end(), contents.product_families.begin(),
                                    contents.product_families.end());
        all.unlock_record = all.unlock_record || contents.unlock_record;
    }
    return all;
}

// One locked subfile among the TRE, RGN and LBL parts is enough to count the whole set as locked.
bool holds_locked_tile(const ImgArchive& archive) {
    for (const char* kind : {"TRE", "RGN", "LBL"}) {
        for (const ImgSubfile* file : archive.with_extension(kind)) {
            if (subfile_locked(file->bytes)) {
                return true;
            }
        }
    }
    return false;
}

// Reads the set once and refuses it at the first problem found, so the order of the checks decides
// which reason the user sees. On success the returned value holds the bytes, the parsed subfiles
// and at least one listed map.
ExistingMapSet inspect_existing(const std::filesystem::path& path) {
    const std::string file = path_utf8(path);
    ExistingMapSet existing;
    try {
        existing.bytes = read_file_bytes(path);
    } catch (const FileError& error) {
        refuse(error.what());
    }
    if (existing.bytes.empty()) {
        refuse(chart_empty_file_text(file));
    }
    MpsContents lists;
    try {
        existing.archive = read_img(existing.bytes);
        lists = all_map_lists(existing.archive);
    } catch (const ImgFormatError&) {
        refuse(chart_not_img_text(file));
    }
    if (!existing.archive.with_extension("MDR").empty()) {
        refuse(chart_address_index_text(file));
    }
    // Covers both a set without a list and a set whose lists name no maps; in either case there
    // would be nothing to compare the merged result with.
    if (existing.archive.with_extension("MPS").empty() || lists.maps.empty()) {
        refuse(chart_no_map_list_text(file));
    }
    // Either trace of our family counts, a listed map or a product record alone.
    const bool ours =
        std::any_of(lists.maps.begin(), lists.maps.end(),
                    [](const MpsMap& map) { return map.family == depth_chart_family; }) ||
        std::count(lists.product_families.begin(), lists.product_families.end(), depth_chart_family) > 0;
    if (ours) {
        refuse(chart_already_ours_text(file));
    }
    if (lists.unlock_record || holds_locked_tile(existing.archive)) {
        refuse(chart_locked_text(file));
    }
    existing.maps = std::move(lists.maps);
    return existing;
}

// Pads with zeros to eight digits, so 1234 becomes 00001234. The buffer has room for the ten
// digits of the largest 32-bit number.
std::string eight_digits(std::uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%08u", static_cast<unsigned>(number));
    return text;
}

std::vector<std::string> mkgmap_arguments(const MkgmapCommand& mkgmap, const std::filesystem::path& folder,
                                          const ChartRequest& request, std::uint32_t number, bool merging) {
    const std::string name = request.name.empty() ? std::string("Orvenil") : request.name;
    // The leading arguments come from the caller and must stay in front of everything meant for
    // mkgmap itself.
    std::vector<std::string> args = mkgmap.leading_args;
    args.push_back("--output-dir=" + path_utf8(folder / "out"));
    if (merging) {
        // Copied subfile by subfile with its map list; the options below apply to our map only.
        args.push_back(path_utf8(folder / "existing.img"));
    }
    // mkgmap applies an option to the input files named after it, so depth.osm has to stay last,
    // behind all of these.
    const std::vector<std::string> options = {
        "--style-file=" + path_utf8(folder / "style"),
        "--code-page=1251",
        "--family-id=" + std::to_string(depth_chart_family),
        "--product-id=" + std::to_string(depth_chart_product),
        std::string("--family-name=") + depth_chart_family_name,
        "--series-name=" + name,
        "--description=" + name,
        "--area-name=" + name,
        "--mapname=" + eight_digits(number),
        "--transparent",
        "--draw-priority=" + std::to_string(depth_chart_draw_priority),
        "--gmapsupp",
        path_utf8(folder / "depth.osm"),
    };
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

// mkgmap's SEVERE lines, or the end of its output when it gave none.
std::string problem_lines(const std::string& output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // A last line without a newline still counts; start then passes the end of the text and
        // the loop stops.
        if (end == std::string::npos) {
            end = output.size();
        }
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
        start = end + 1;
    }
    std::vector<std::string> severe;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(severe),
                 [](const std::string& line) { return line.find("SEVERE") != std::string::npos; });
    const std::vector<std::string>& chosen = severe.empty() ? lines : severe;
    std::string text;
    // Keeps the last lines: with ten chosen and six shown, first is 4 and the lines at 4 to 9
    // remain.
    const std::size_t first = chosen.size() > shown_output_lines ? chosen.size() - shown_output_lines : 0;
    for (std::size_t index = first; index < chosen.size(); ++index) {
        text += (text.empty() ? "" : "\n") + chosen[index];
    }
    return text;
}

void check_run(const ChildOutcome& outcome, const ChartRequest& request) {
    // failed and the throw do not return, so no case runs on into the next one. Only exited leaves
    // the switch, for the closer look below.
    switch (outcome.end) {
    case ChildEnd::not_started:
        failed(chart_mkgmap_failed_text(outcome.failure));
    case ChildEnd::killed:
        failed(chart_mkgmap_killed_text());
    case ChildEnd::timed_out:
        failed(chart_mkgmap_timeout_text(
            std::chrono::duration_cast<std::chrono::seconds>(request.time_limit).count()));
    case ChildEnd::cancelled:
        throw ChartError(ChartFailure::cancelled, chart_cancelled_text());
    case ChildEnd::exited:
        break;
    }
    // mkgmap says it failed in its output, not always in its exit status.
    if (outcome.exit_code != 0 || outcome.output.find("SEVERE") != std::string::npos) {
        failed(chart_mkgmap_failed_text(problem_lines(outcome.output)));
    }
}

// The map list of mkgmap's result must hold every map it was given and ours; a set that kept an old list
// of another name keeps only the new one, so a unit finds one list.
std::string checked_result(const std::filesystem::path& file, const std::vector<MpsMap>& wanted,
                           std::vector<MpsMap>& listed) {
    std::string bytes;
    ImgArchive archive;
    try {
        bytes = read_file_bytes(file);
        archive = read_img(bytes);
        const ImgSubfile* list = archive.find("MAKEGMAP.MPS");
        // A result without this list leaves `listed` empty, so every wanted map is then reported
        // as lost.
        listed = list ? read_mps(list->bytes).maps : std::vector<MpsMap>{};
    } catch (const std::exception& error) {
        failed(chart_mkgmap_failed_text(error.what()));
    }
    std::string lost;
    for (const MpsMap& map : wanted) {
        if (std::none_of(listed.begin(), listed.end(),
                         [&](const MpsMap& seen) { return same_map(seen, map); })) {
            // Collects all the lost maps before failing, for a message such as "42700001 (Lake),
            // 42700002".
            lost += (lost.empty() ? "" : ", ") + eight_digits(map.number) +
                    (map.description.empty() ? "" : " (" + map.description + ")");
        }
    }
    if (!lost.empty()) {
        failed(chart_maps_lost_text(lost));
    }
    // The loop walks the parsed copy while hide_subfile changes `bytes`, so the editing does not
    // disturb it. The changed bytes are what the caller writes out.
    for (const ImgSubfile& subfile : archive.subfiles) {
        if (subfile.extension == "MPS" && subfile.name != "MAKEGMAP") {
            hide_subfile(bytes, subfile.full_name());
        }
    }
    return bytes;
}

// Asks the file system whether both paths lead to one file, so different spellings and links are
// recognised. When it cannot tell, for example because the output does not exist yet, the answer
// is no.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

} // namespace

// For example, "trips/lake.gpx" gives "lake".
std::string chart_name_for(const std::filesystem::path& first_input) {
    return path_utf8(first_input.stem());
}

std::vector<MpsMap> mergeable_maps(const std::filesystem::path& existing) {
    return inspect_existing(existing).maps;
}

// A number must be free in two places: the map lists, and the subfile names, where a tile is
// stored under its number in eight digits. The second catches tiles that no list mentions. Running
// out of numbers throws ChartError.
std::uint32_t free_map_number(const std::vector<MpsMap>& maps, const ImgArchive& existing) {
    for (std::uint32_t index = 1; index < numbers_per_family; ++index) {
        const std::uint32_t number = depth_chart_family * numbers_per_family + index;
        const bool listed =
            std::any_of(maps.begin(), maps.end(), [&](const MpsMap& map) { return map.number == number; });
        const std::string name = eight_digits(number);
        const bool named = std::any_of(existing.subfiles.begin(), existing.subfiles.end(),
                                       [&](const ImgSubfile& file) { return file.name == name; });
        if (!listed && !named) {
            return number;
        }
    }
    failed(chart_mkgmap_failed_text("no free map number"));
}

ChartResult make_depth_chart(const IsobathSet& isobaths, const ChartRequest& request,
                             const MkgmapCommand& mkgmap, const std::atomic<bool>* cancel) {
    if (isobaths.lines.empty()) {
        failed(no_isobaths_text());
    }
    std::optional<ExistingMapSet> existing;
    if (request.merge_with) {
        // Checked before anything is read or run: writing the chart over the set being merged
        // would break the promise that the merged file stays as it is.
        if (same_file(*request.merge_with, request.output)) {
            failed(chart_same_file_text());
        }
        existing = inspect_existing(*request.merge_with);
    }
    ChartResult result;
    std::vector<MpsMap> wanted = existing ? existing->maps : std::vector<MpsMap>{};
    result.map_number = free_map_number(wanted, existing ? existing->archive : ImgArchive{});
    // Our map joins the list after its number is chosen, so checked_result demands it along with
    // the existing ones.
    wanted.push_back({depth_chart_product, depth_chart_family, result.map_number, {}, request.name, {}});
    try {
        // An unusable output path is reported now instead of after a run that may take minutes.
        check_output_path(request.output);
    } catch (const FileError& error) {
        failed(error.what());
    }

    // Declared outside the block below so that the finished bytes outlive the temporary folder,
    // which is gone before the output is written.
    std::string chart;
    try {
        TempFolder folder;
        write_file_atomically(folder.path() / "depth.osm", depth_osm(isobaths.lines, isobaths.interval_m));
        write_depth_style(folder.path() / "style");
        if (existing) {
            // Writes the bytes that were inspected and does not read the card again, so mkgmap
            // gets exactly what passed the checks.
            write_file_atomically(folder.path() / "existing.img", existing->bytes);
        }
        ChildRun run;
        run.program = mkgmap.program;
        run.args = mkgmap_arguments(mkgmap, folder.path(), request, result.map_number, existing.has_value());
        run.output = folder.path() / "mkgmap.log";
        run.time_limit = request.time_limit;
        run.cancel = cancel;
        // Throws before the result is opened unless the run succeeded. That ChartError matches
        // neither handler below, so a cancel reaches the caller with its own kind.
        check_run(run_child(run), request);
        chart = checked_result(folder.path() / "out" / "gmapsupp.img", wanted, result.maps);
    } catch (const FileError& error) {
        failed(error.what());
    } catch (const std::filesystem::filesystem_error& error) {
        failed(error.what());
    }
    try {
        write_file_atomically(request.output, chart);
    } catch (const FileError& error) {
        failed(error.what());
    }
    return result;
}

} // namespace orvenil
