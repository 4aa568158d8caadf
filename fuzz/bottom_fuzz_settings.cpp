// The settings of a fuzzed lake-bottom computation: each first value of a table is the usual one, so that
// bytes run out into a plausible survey; the rest reach the limits and beyond them.

#include "bottom_fuzz_case.h"
#include "fuzzed_values.h"

#include <cstdint>
#include <limits>

namespace orvenil::fuzz {

namespace {

constexpr std::size_t largest_size = std::numeric_limits<std::size_t>::max();

std::optional<double> fuzzed_interval(FuzzedDataProvider& bytes) {
    if (bytes.ConsumeBool()) {
        return std::nullopt;
    }
    // 1e-6 m over a few metres of depth asks for millions of levels; 1e-9 m collapses levels onto one
    // rounded micrometre.
    return plausible_or_hostile(bytes, {1.0, 0.5, 2.0, 5.0, 10.0, 0.25, 0.1, 3.0, 1e-6, 1e-9, 0.001, -1.0});
}

std::optional<double> fuzzed_largest_gap(FuzzedDataProvider& bytes) {
    if (bytes.ConsumeBool()) {
        return std::nullopt;
    }
    return plausible_or_hostile(bytes, {50.0, 5.0, 20.0, 200.0, 1000.0, 1e5, 0.5, 0.01, 1e7, -5.0});
}

double fuzzed_depth_correction(FuzzedDataProvider& bytes) {
    return plausible_or_hostile(bytes, {0.0, 0.5, -0.5, 1.2, -3.0, 99.9, 100.0, -100.0, 100.000001, -20.0});
}

std::size_t fuzzed_size(FuzzedDataProvider& bytes, std::initializer_list<const std::size_t> plausible) {
    if (bytes.ConsumeIntegral<std::uint8_t>() < 224) {
        return bytes.PickValueInArray(plausible);
    }
    return bytes.PickValueInArray<std::size_t>({0, 1, 2, 3, 2001, largest_size, largest_size / 2});
}

// The names files are given; level corrections are keyed by them, so a name may be shared and a correction
// may name no file.
const char* fuzzed_file_name(FuzzedDataProvider& bytes) {
    return bytes.PickValueInArray<const char*>({"утро.gpx", "вечер.gpx", "lake.gpx", "", "утро.gpx "});
}

} // namespace

BottomSettings fuzzed_bottom_settings(FuzzedDataProvider& bytes) {
    BottomSettings settings;
    settings.interval_m = fuzzed_interval(bytes);
    settings.largest_gap_m = fuzzed_largest_gap(bytes);
    if (bytes.ConsumeBool()) {
        settings.transducer_offset_m = fuzzed_depth_correction(bytes);
    }
    const int corrections = bytes.ConsumeIntegralInRange(0, 3);
    for (int index = 0; index < corrections; ++index) {
        const char* name = fuzzed_file_name(bytes);
        settings.level_corrections_m[name] = fuzzed_depth_correction(bytes);
    }
    // Grids of a thousand cells across cost most of a run, so the coarser ones come first.
    settings.cell_size_m = plausible_or_hostile(bytes, {0.0, 1.0, 5.0, 20.0, 0.5, 0.01, 1e5, -1.0});
    settings.cells_across = fuzzed_size(bytes, {60, 150, 300, 1000, 1, 2, 5000});
    settings.max_grid_side = fuzzed_size(bytes, {400, 2000, 2, 3, 10, 100});
    settings.max_surface_points = fuzzed_size(bytes, {30'000, 3, 4, 10, 100, 1000});
    return settings;
}

std::string fuzzed_source_file(FuzzedDataProvider& bytes) {
    return fuzzed_file_name(bytes);
}

} // namespace orvenil::fuzz
