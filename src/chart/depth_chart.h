#pragma once

// The one call that the map window and `orvenil-convert chart` both make: the isobaths as a Garmin IMG map
// set for the unit's memory card, made by mkgmap, either on its own or merged with the map set already on
// the card.

#include "chart/img_file.h"
#include "chart/mkgmap_locator.h"
#include "contours/isobaths.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvenil {

// Our family: its maps are numbered 4270NNNN.
inline constexpr std::uint16_t depth_chart_family = 4270;
inline constexpr std::uint16_t depth_chart_product = 1;
inline constexpr const char* depth_chart_family_name = "Orvenil depth";
// Drawn above a base map (mkgmap's default priority is 25) and transparent, so the base map shows through.
inline constexpr int depth_chart_draw_priority = 28;

enum class ChartFailure {
    mkgmap_missing, // nothing to make the chart with
    cannot_merge,   // the existing map set cannot be merged whole: a separate map file still can be made
    failed,         // mkgmap or the writing failed
    cancelled,
};

// Why no chart was written; the text is Russian, ready to show.
class ChartError : public std::runtime_error {
public:
    ChartError(ChartFailure kind, const std::string& text) : std::runtime_error(text), kind_(kind) {}
    ChartFailure kind() const { return kind_; }

private:
    ChartFailure kind_;
};

struct ChartRequest {
    std::filesystem::path output;
    std::string name;                                // UTF-8; stored in code page 1251
    std::optional<std::filesystem::path> merge_with; // the card's gmapsupp.img: read, never written
    std::chrono::milliseconds time_limit{std::chrono::minutes(5)};
};

struct ChartResult {
    std::uint32_t map_number = 0;
    std::vector<MpsMap> maps; // the map set written: the existing maps and ours
};

// The default name of a chart: the first input file's name without its extension.
std::string chart_name_for(const std::filesystem::path& first_input);

// The existing map set's maps, after checking that mkgmap can merge it whole. Throws ChartError
// (cannot_merge, with the reason: empty, not an IMG, no map list, an address index, already a chart of ours,
// locked).
std::vector<MpsMap> mergeable_maps(const std::filesystem::path& existing);

// The first map number of our family that neither the listed maps nor the subfiles use.
std::uint32_t free_map_number(const std::vector<MpsMap>& maps, const ImgArchive& existing);

// Writes the chart of these isobaths to request.output, whole or not at all; the merged file is never
// written. Runs `mkgmap` (found by the caller) in a temporary folder removed afterwards, within the time
// limit, and checks its work: any SEVERE line is a failure, and the result must list every existing map and
// ours. Throws ChartError. Safe from any thread.
ChartResult make_depth_chart(const IsobathSet& isobaths, const ChartRequest& request,
                             const MkgmapCommand& mkgmap, const std::atomic<bool>* cancel = nullptr);

} // namespace orvenil
