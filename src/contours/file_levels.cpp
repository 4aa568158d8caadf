/*
 * Brings the soundings of all the files into one metric frame, hands them to estimate_levels as
 * one track per file, and words its findings in Russian. Positions stay in degrees until every
 * file has been read, since the frame's centre is the median of them all. The tracks keep the
 * order of the files, and a file without usable soundings still gets its empty track, so that a
 * track's index is its file's index.
 */
#include "contours/file_levels.h"

#include "contours/isobaths.h"
#include "contours/local_projection.h"
#include "contours/russian_plural.h"
#include "contours/sounding_cloud.h"
#include "contours/survey_tracks.h"
#include "gpx/longitude_unwrap.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace orvenil {

namespace {

// One file's usable soundings in its track's order, positions still in degrees.
SoundingCloud usable_soundings(const SoundingFile& file, const BottomSettings& settings) {
    // The file goes in as a span of one, so its soundings come back apart from the other files'.
    // The count of dropped soundings is required by the call but not used here.
    std::size_t dropped = 0;
    return collect_soundings(std::span(&file, 1), settings, dropped);
}

// Takes a copy because nth_element reorders its range. The values must not be empty, as the middle
// would then be the end. An even count gives the upper of the two middle values: 3 for 1, 2, 3, 4.
double median_of(std::vector<double> values) {
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// All the files' soundings in one cloud, projected to metres around their median place (which a few bad
// fixes far away do not move), and cut back into one track per file.
std::vector<FileTrack> tracks_in_one_frame(std::span<const SoundingFile> files,
                                           const BottomSettings& settings) {
    SoundingCloud all;
    // One past each file's last sounding in the joined cloud. Files with 3, 0 and 2 soundings give
    // 3, 3, 5, and the second one's range is then empty.
    std::vector<std::size_t> ends;
    for (const SoundingFile& file : files) {
        const SoundingCloud cloud = usable_soundings(file, settings);
        all.x.insert(all.x.end(), cloud.x.begin(), cloud.x.end());
        all.y.insert(all.y.end(), cloud.y.begin(), cloud.y.end());
        all.depth.insert(all.depth.end(), cloud.depth.begin(), cloud.depth.end());
        all.time.insert(all.time.end(), cloud.time.begin(), cloud.time.end());
        ends.push_back(all.size());
    }
    if (all.size() > 0) {
        // Unwrapping goes first and over all the files together: a median of longitudes that jump
        // between 180 and -180 could lie far from the survey, and files unwrapped one by one could
        // end up 360° apart.
        unwrap_longitudes(all.x);
        const LocalProjection projection(median_of(all.x), median_of(all.y));
        projection.to_metres(all.x, all.y);
    }
    std::vector<FileTrack> tracks(files.size());
    std::size_t begin = 0;
    for (std::size_t file = 0; file < files.size(); ++file) {
        const auto first = static_cast<std::ptrdiff_t>(begin);
        const auto last = static_cast<std::ptrdiff_t>(ends[file]);
        // A place where the boat stood counts once here too: a hundred trips' hour at one ramp would
        // otherwise be matched against each other, fix by fix.
        SoundingCloud track;
        track.x.assign(all.x.begin() + first, all.x.begin() + last);
        track.y.assign(all.y.begin() + first, all.y.begin() + last);
        track.depth.assign(all.depth.begin() + first, all.depth.begin() + last);
        // The cloud is built by hand here, so each of its arrays is given the track's length
        // before collapse_stays sees it; one file is one track, numbered 0.
        track.raw_depth = track.depth;
        track.time.assign(all.time.begin() + first, all.time.begin() + last);
        track.track.assign(track.size(), 0);
        collapse_stays(track);
        tracks[file].x = std::move(track.x);
        tracks[file].y = std::move(track.y);
        tracks[file].depth = std::move(track.depth);
        begin = ends[file];
    }
    return tracks;
}

std::string crossings_text(std::size_t crossings) {
    // After «по» the noun is in the dative, whose plural is the same after 2 as after 5, so only
    // the first form differs.
    return "по " + russian_count(crossings, {"пересечению", "пересечениям", "пересечениям", "пересечениям"});
}

} // namespace

CrossoverLevels crossover_levels(std::span<const SoundingFile> files, const BottomSettings& settings) {
    // No anchored files.
    return crossover_levels(files, settings, {});
}

CrossoverLevels crossover_levels(std::span<const SoundingFile> files, const BottomSettings& settings,
                                 std::span<const std::size_t> anchored_files) {
    const std::vector<FileTrack> tracks = tracks_in_one_frame(files, settings);
    return estimate_levels(tracks, anchored_files);
}

std::string level_disagreement_text(const std::string& first_file, const std::string& second_file,
                                    const LevelDisagreement& disagreement) {
    // The size alone is rounded, as the sign is told by naming the deeper file: -1.46 gives 14.6,
    // then 15, then 1.5, and the first file is named.
    const double rounded = std::round(std::abs(disagreement.difference_m) * 10.0) / 10.0;
    const std::string& deeper = disagreement.difference_m > 0.0 ? second_file : first_file;
    return "Уровни файлов «" + first_file + "» и «" + second_file + "» расходятся на " +
           isobath_label(rounded) + " (" + crossings_text(disagreement.crossings) + "), глубже в «" + deeper +
           "»";
}

std::string level_estimate_text(const std::string& file, const LevelEstimate& estimate) {
    // Here the sign stays in the text: -0.754 gives -75.4, then -75, then -0.75.
    const double rounded = std::round(estimate.correction_m * 100.0) / 100.0;
    // -0.004 rounds to -0, which would read "-0 м".
    return "Поправка уровня для «" + file +
           "» по пересечениям: " + isobath_label(rounded == 0.0 ? 0.0 : rounded) + " (" +
           crossings_text(estimate.crossings) + ")";
}

} // namespace orvenil
