#pragma once

// One lake-bottom computation drawn from the fuzzer's bytes: the settings, sometimes usable and sometimes
// hostile, and one to a few sounding files mixing plausible lakes with values no sounder should give.

#include "contours/soundings.h"
#include "gpx/point_record.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <string>
#include <vector>

namespace orvenil::fuzz {

// Every file's points together stay below this, so that one run takes milliseconds and the fuzzer gets many.
inline constexpr std::size_t most_points_per_case = 4000;

struct BottomFuzzCase {
    BottomSettings settings;
    // The points of each distinct file; a file given twice appears once here and twice in `files`.
    std::vector<std::vector<PointRecord>> point_lists;
    struct FileEntry {
        std::string source_file;
        std::size_t point_list = 0;
    };
    std::vector<FileEntry> file_entries;

    // The files as make_bottom_map takes them, over point_lists (which must outlive them).
    std::vector<SoundingFile> files() const;
};

BottomSettings fuzzed_bottom_settings(FuzzedDataProvider& bytes);
// A file's base name; level corrections are keyed by the same few names.
std::string fuzzed_source_file(FuzzedDataProvider& bytes);
BottomFuzzCase fuzzed_bottom_case(FuzzedDataProvider& bytes);

} // namespace orvenil::fuzz
