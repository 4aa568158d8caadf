// Where the tracks of two sonar files meet, the difference of their depths tells their levels apart.

#include "contours/bowl_lake.h"
#include "contours/crossover_levels.h"
#include "contours/file_levels.h"
#include "contours/key_order.h"
#include "contours/level_adjustment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace orvenil {
namespace {

using testing::LakeFrame;

// A gently shelving bottom, the same under every file: interpolated along a straight track it is exact.
double bottom_at(double x, double y) {
    return 6.0 + 0.004 * x - 0.003 * y;
}

struct Line {
    double x0, y0, x1, y1;
};

// Soundings every `spacing` metres along each line in turn, `level_m` deeper than the bottom.
FileTrack sounded(const std::vector<Line>& lines, double level_m, double spacing = 2.0) {
    FileTrack track;
    for (const Line& line : lines) {
        const double length = std::hypot(line.x1 - line.x0, line.y1 - line.y0);
        const auto steps = static_cast<std::size_t>(std::round(length / spacing));
        for (std::size_t step = 0; step <= steps; ++step) {
            const double share = static_cast<double>(step) / static_cast<double>(steps);
            const double x = line.x0 + share * (line.x1 - line.x0);
            const double y = line.y0 + share * (line.y1 - line.y0);
            track.x.push_back(x);
            track.y.push_back(y);
            track.depth.push_back(bottom_at(x, y) + level_m);
        }
    }
    return track;
}

// East-west lines 40 m apart from y_from to y_to, between x_from and x_to; north-south lines likewise.
std::vector<Line> east_west(double x_from, double x_to, double y_from = -200.0, double y_to = 200.0) {
    std::vector<Line> lines;
    for (double y = y_from; y <= y_to; y += 40.0) {
        lines.push_back({x_from, y, x_to, y});
    }
    return lines;
}
std::vector<Line> north_south(double x_from, double x_to, double y_from = -200.0, double y_to = 200.0) {
    std::vector<Line> lines;
    for (double x = x_from; x <= x_to; x += 40.0) {
        lines.push_back({x, y_from, x, y_to});
    }
    return lines;
}

// Gaussian noise of 0.1 m on every depth, and a 6 m spike on every sounding within 4 m of `spiked` of the
// track's crossings (a school of fish under the boat, the bottom lost).
FileTrack noisy_with_spikes(FileTrack track, const std::vector<std::pair<double, double>>& spiked) {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.1);
    for (std::size_t index = 0; index < track.depth.size(); ++index) {
        track.depth[index] += noise(random);
        for (const auto& [x, y] : spiked) {
            if (std::hypot(track.x[index] - x, track.y[index] - y) <= 4.0) {
                track.depth[index] += 6.0;
            }
        }
    }
    return track;
}

std::vector<std::pair<double, double>> crossings_on_the_diagonal() {
    std::vector<std::pair<double, double>> places;
    for (double at = -200.0; at <= 200.0; at += 40.0) {
        places.emplace_back(at - 80.0, at);
    }
    return places;
}

struct Expected {
    double correction_m;
    std::size_t least_crossings;
    std::size_t most_crossings;
};

struct WarnedPair {
    std::size_t first_file;
    std::size_t second_file;
    double difference_m;
};

TEST(CrossoverLevels, EstimatesEachFilesLevelFromTheCrossingsOfItsTrack) {
    // 11 east-west lines 600 m long crossed by 15 north-south ones 400 m long: 165 crossings.
    const std::vector<Line> across = east_west(-300.0, 300.0);
    const std::vector<Line> along = north_south(-280.0, 280.0);
    const struct {
        const char* name;
        std::vector<FileTrack> tracks;
        std::vector<std::size_t> anchored;
        std::vector<Expected> files;
        std::vector<WarnedPair> warned;
    } cases[] = {
        {"two files 1.5 m apart",
         {sounded(across, 0.0), sounded(along, 1.5)},
         {},
         {{0.75, 165, 165}, {-0.75, 165, 165}},
         {{0, 1, 1.5}}},
        {"the same two at one level",
         {sounded(across, 0.0), sounded(along, 0.0)},
         {},
         {{0, 165, 165}, {0, 165, 165}},
         {}},
        {"a difference below the warning",
         {sounded(across, 0.0), sounded(along, 0.25)},
         {},
         {{0.125, 165, 165}, {-0.125, 165, 165}},
         {}},
        {"a file that meets no other",
         {sounded(across, 0.0), sounded(along, 1.5), sounded(east_west(5000.0, 5600.0), 3.0)},
         {},
         {{0.75, 165, 165}, {-0.75, 165, 165}, {0.0, 0, 0}},
         {{0, 1, 1.5}}},
        {"files that never meet",
         {sounded(east_west(-300.0, 300.0, -200.0, 0.0), 0.0),
          sounded(east_west(-300.0, 300.0, 20.0, 200.0), 2.0)},
         {},
         {{0.0, 0, 0}, {0.0, 0, 0}},
         {}},
        // The west file meets the middle one, the middle one the east one, the west one never the east one.
        {"three files in a chain",
         {sounded(east_west(-300.0, -100.0), 0.0), sounded(along, 1.0),
          sounded(east_west(100.0, 300.0), 2.5)},
         {},
         {{3.5 / 3.0, 55, 55}, {0.5 / 3.0, 110, 110}, {-4.0 / 3.0, 55, 55}},
         {{1, 2, 1.5}, {0, 1, 1.0}}},
        {"noise, and spikes at one crossing in fifteen",
         {sounded(across, 0.0), noisy_with_spikes(sounded(along, 1.5), crossings_on_the_diagonal())},
         {},
         {{0.75, 165, 165}, {-0.75, 165, 165}},
         {{0, 1, 1.5}}},
        {"an anchored file keeps its level",
         {sounded(across, 0.0), sounded(along, 1.5)},
         {0},
         {{0.0, 165, 165}, {-1.5, 165, 165}},
         {{0, 1, 1.5}}},
        // Soundings 15 m apart pass each other farther than the crossing distance: only the interpolation
        // along both tracks finds where they cross.
        {"sparse logs",
         {sounded(across, 0.0, 15.0), sounded(along, 1.5, 15.0)},
         {},
         {{0.75, 165, 165}, {-0.75, 165, 165}},
         {{0, 1, 1.5}}},
        // A step longer than a boat covers between two fixes is a gap in the log: the lines do not cross
        // there.
        {"a gap in the log where the other track passes",
         {sounded(across, 0.0, 30.0), sounded(north_south(-285.0, 275.0), 1.5, 30.0)},
         {},
         {{0.0, 0, 0}, {0.0, 0, 0}},
         {}},
        // One line run over 1 m aside for 600 m weighs as one crossing per 50 m, not one per sounding.
        {"a line run over again",
         {sounded({{-300.0, 0.0, 300.0, 0.0}}, 0.0), sounded({{-300.0, 1.0, 300.0, 1.0}}, 1.5)},
         {},
         {{0.75, 12, 13}, {-0.75, 12, 13}},
         {{0, 1, 1.5}}},
        // Two lakes 400 km apart in one frame: a grid of some 4 x 10^9 cells.
        {"two surveys on lakes far apart",
         {sounded(across, 0.0), sounded(along, 1.5),
          sounded(east_west(300'000.0, 300'600.0, 299'800.0, 300'200.0), 0.0),
          sounded(north_south(300'020.0, 300'580.0, 299'800.0, 300'200.0), -1.0)},
         {},
         {{0.75, 165, 165}, {-0.75, 165, 165}, {-0.5, 165, 165}, {0.5, 165, 165}},
         {{0, 1, 1.5}, {2, 3, -1.0}}},
        // A single glancing cross cannot tell a level from a misread slope: estimated, not warned.
        {"one crossing only",
         {sounded({{-300.0, 0.0, 300.0, 0.0}}, 0.0), sounded({{0.0, -100.0, 0.0, 100.0}}, 1.5)},
         {},
         {{0.75, 1, 1}, {-0.75, 1, 1}},
         {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);

        const CrossoverLevels levels = estimate_levels(test.tracks, test.anchored);

        ASSERT_EQ(levels.files.size(), test.files.size());
        for (std::size_t file = 0; file < test.files.size(); ++file) {
            SCOPED_TRACE("file " + std::to_string(file));
            EXPECT_NEAR(levels.files[file].correction_m, test.files[file].correction_m, 0.05);
            EXPECT_GE(levels.files[file].crossings, test.files[file].least_crossings);
            EXPECT_LE(levels.files[file].crossings, test.files[file].most_crossings);
        }
        ASSERT_EQ(levels.disagreements.size(), test.warned.size());
        for (std::size_t index = 0; index < test.warned.size(); ++index) {
            const LevelDisagreement& found = levels.disagreements[index];
            EXPECT_EQ(found.first_file, test.warned[index].first_file);
            EXPECT_EQ(found.second_file, test.warned[index].second_file);
            EXPECT_NEAR(found.difference_m, test.warned[index].difference_m, 0.05);
            EXPECT_GE(found.crossings, least_crossings_to_warn);
        }
    }
}

TEST(CrossoverLevels, TheLevelsFitThePairsByTheirWeights) {
    const struct {
        const char* name;
        std::size_t files;
        std::vector<PairDifference> pairs;
        std::vector<std::size_t> anchored;
        std::vector<double> corrections;
    } cases[] = {
        {"one pair", 2, {{0, 1, 2.0, 5.0}}, {}, {1.0, -1.0}},
        // Around the loop the light pairs put the third file 2 m deeper than the first, the heavy pair at the
        // same level: the heavy pair gets its way.
        {"a loop that does not close",
         3,
         {{0, 1, 1.0, 1.0}, {1, 2, 1.0, 1.0}, {0, 2, 0.0, 100.0}},
         {},
         {2.0 / 402.0, 0.0, -2.0 / 402.0}},
        {"two sets apart, each summing to zero",
         5,
         {{0, 1, 1.0, 1.0}, {3, 4, -4.0, 2.0}},
         {},
         {0.5, -0.5, 0.0, -2.0, 2.0}},
        {"an anchor holds its own set only",
         6,
         {{0, 1, 1.0, 1.0}, {1, 2, 1.0, 1.0}, {3, 2, 0.0, 1.0}, {4, 5, 2.0, 1.0}},
         {0},
         {0.0, -1.0, -2.0, -2.0, 1.0, -1.0}},
        {"everything anchored", 2, {{0, 1, 1.0, 1.0}}, {0, 1}, {0.0, 0.0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);

        const std::vector<double> corrections = adjust_levels(test.files, test.pairs, test.anchored);

        ASSERT_EQ(corrections.size(), test.corrections.size());
        for (std::size_t file = 0; file < corrections.size(); ++file) {
            EXPECT_NEAR(corrections[file], test.corrections[file], 1e-3) << "file " << file;
        }
    }
}

TEST(CrossoverLevels, CellKeysSortStably) {
    const struct {
        const char* name;
        std::vector<std::uint64_t> keys;
        std::vector<std::uint32_t> order;
    } cases[] = {
        {"none", {}, {}},
        {"equal keys keep their order", {5, 3, 5, 3}, {1, 3, 0, 2}},
        {"keys beyond one digit", {70'000, 65'535, 65'536, 1}, {3, 1, 2, 0}},
        {"keys beyond 32 bits", {1ull << 40, (1ull << 40) - 1, 1ull << 33, 7, 1ull << 40}, {3, 2, 1, 0, 4}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(stable_key_order(test.keys), test.order) << test.name;
    }
}

// The points of a track in degrees, with a fix time each (one a second along the track).
std::vector<PointRecord> records_of(const FileTrack& track, const LakeFrame& frame) {
    std::vector<PointRecord> points;
    for (std::size_t index = 0; index < track.depth.size(); ++index) {
        PointRecord point = PointRecord::read("p", frame.lat_of(track.y[index]), frame.lon_of(track.x[index]),
                                              track.depth[index], std::nullopt, PointKind::trkpt);
        point.fix_time = 1.7e9 + static_cast<double>(index);
        points.push_back(point);
    }
    return points;
}

TEST(CrossoverLevels, FilesAreJudgedWithTheirCorrectionsInTimeOrder) {
    const LakeFrame frame;
    const std::vector<PointRecord> across = records_of(sounded(east_west(-300.0, 300.0), 0.0), frame);
    const std::vector<PointRecord> along = records_of(sounded(north_south(-280.0, 280.0), 1.5), frame);
    // One line each, fixes 10 m apart, the crossing 5 m from the nearest fix of the north-south line: only
    // the track between the fixes finds it.
    const std::vector<PointRecord> line = records_of(sounded({{-300.0, 0.0, 300.0, 0.0}}, 0.0, 10.0), frame);
    const std::vector<PointRecord> in_order =
        records_of(sounded({{0.0, -295.0, 0.0, 295.0}}, 1.5, 10.0), frame);
    // Every seventh fix in turn: no two fixes in a row closer than 70 m, so that the file's own order joins
    // none.
    std::vector<PointRecord> shuffled;
    for (std::size_t start = 0; start < 7; ++start) {
        for (std::size_t index = start; index < in_order.size(); index += 7) {
            shuffled.push_back(in_order[index]);
        }
    }
    std::vector<PointRecord> with_junk = along;
    with_junk.push_back(
        PointRecord::read("p", frame.lat_of(0.0), frame.lon_of(-20.0), 0.2, std::nullopt, PointKind::trkpt));
    const auto settings_with = [](double offset, std::map<std::string, double> levels) {
        BottomSettings settings;
        settings.transducer_offset_m = offset;
        settings.level_corrections_m = std::move(levels);
        return settings;
    };
    const struct {
        const char* name;
        std::vector<SoundingFile> files;
        BottomSettings settings;
        double second_correction_m;
        std::size_t crossings;
    } cases[] = {
        {"as read", {{"a.gpx", across}, {"b.gpx", along}}, {}, -0.75, 165},
        {"the offset changes no level",
         {{"a.gpx", across}, {"b.gpx", along}},
         settings_with(0.5, {}),
         -0.75,
         165},
        {"a level correction that fits them",
         {{"a.gpx", across}, {"b.gpx", along}},
         settings_with(0.0, {{"b.gpx", -1.5}}),
         0.0,
         165},
        {"a level correction named for another file",
         {{"a.gpx", across}, {"b.gpx", along}},
         settings_with(0.0, {{"c.gpx", -1.5}}),
         -0.75,
         165},
        {"a sounding too shallow to use", {{"a.gpx", across}, {"b.gpx", with_junk}}, {}, -0.75, 165},
        {"fixes in a shuffled file", {{"a.gpx", line}, {"b.gpx", shuffled}}, {}, -0.75, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);

        const CrossoverLevels levels = crossover_levels(test.files, test.settings);

        ASSERT_EQ(levels.files.size(), 2u);
        EXPECT_NEAR(levels.files[1].correction_m, test.second_correction_m, 0.05);
        EXPECT_NEAR(levels.files[0].correction_m, -test.second_correction_m, 0.05);
        EXPECT_EQ(levels.files[1].crossings, test.crossings);
    }
}

TEST(CrossoverLevels, TheWarningNamesBothFilesTheDifferenceAndItsCrossings) {
    const struct {
        LevelDisagreement disagreement;
        const char* text;
    } cases[] = {
        {{0, 1, 1.5, 12},
         "Уровни файлов «2023/Current.gpx» и «2024/Current.gpx» расходятся на 1,5 м (по 12 пересечениям), "
         "глубже в «2024/Current.gpx»"},
        {{0, 1, -0.34, 21},
         "Уровни файлов «2023/Current.gpx» и «2024/Current.gpx» расходятся на 0,3 м (по 21 пересечению), "
         "глубже в «2023/Current.gpx»"},
        {{0, 1, 2.04, 3},
         "Уровни файлов «2023/Current.gpx» и «2024/Current.gpx» расходятся на 2 м (по 3 пересечениям), "
         "глубже в «2024/Current.gpx»"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(level_disagreement_text("2023/Current.gpx", "2024/Current.gpx", test.disagreement),
                  test.text);
    }
}

} // namespace
} // namespace orvenil
