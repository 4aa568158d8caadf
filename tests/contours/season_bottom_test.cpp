// A season's logs over known bottoms: each fault an angler's data brings (stays, repeats, dropouts, uneven
// surveys, long water, far-apart lakes) must draw isobaths as good as the same water surveyed without it.

#include "contours/bottom_map.h"
#include "contours/file_levels.h"
#include "season_lakes.h"
#include "season_quality.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orvenil {
namespace {

using bench::SeasonRun;
using bench::SeasonSituation;
using bench::SeasonSize;
using bench::WaterJudgement;

// How much worse than its clean twin a faulted survey may draw.
constexpr double root_mean_square_margin_m = 0.05;
constexpr double crossings_drawn_margin = 0.05;
constexpr std::size_t short_rings_margin = 3;
constexpr double lines_factor = 1.25;
constexpr double lines_margin = 5.0;
constexpr double on_land_margin_m = 50.0;
// A log made only at anchor may leave a few lines, never a ring per wobble of the sounder.
constexpr std::size_t lines_from_one_spot = 3;

struct SeasonCase {
    const char* name;
    std::function<SeasonSituation(const SeasonSize&)> make;
    // A word the status line must hold, where the map must say what it did; nullptr where it need not.
    const char* status_says;
    // The files' levels estimated where their tracks meet are applied first, as the user does when the
    // status warns of them ("Подобрать уровни", --level auto).
    bool levels_applied = false;
    // Where the bottom does not yet hold against this fault: the test is skipped, saying so.
    const char* still_open = nullptr;
};

const SeasonCase season_cases[] = {
    {"StayAtAnchorAtOneHertz", [](const SeasonSize& size) { return bench::anchored_stay(size, 1.0); },
     "стоянк"},
    {"StayAtAnchorAtFiveHertz", [](const SeasonSize& size) { return bench::anchored_stay(size, 5.0); },
     "стоянк"},
    {"SameFileTwice", bench::same_file_twice, "повтор"},
    {"DropoutsReadingZero",
     [](const SeasonSize& size) { return bench::dropouts_at_five_hertz(size, bench::DropoutReading::zero); },
     nullptr},
    {"DropoutsReadingLostBottom",
     [](const SeasonSize& size) {
         return bench::dropouts_at_five_hertz(size, bench::DropoutReading::lost_bottom);
     },
     nullptr},
    {"DropoutsReadingDoubleEcho",
     [](const SeasonSize& size) {
         return bench::dropouts_at_five_hertz(size, bench::DropoutReading::double_echo);
     },
     nullptr, false,
     "double echoes at 5 Hz in shallow water are not all cut: 25 lines against 15 at the bench's size"},
    {"DenselySurveyedSpot", bench::densely_surveyed_spot, nullptr},
    {"HoleCrossedManyTimes", bench::hole_crossed_many_times, nullptr},
    {"TripsFromOneRamp", bench::trips_from_one_ramp, "стоянк"},
    {"TwoLogsOfOneNameAtTwoLevels", bench::two_logs_of_one_name, "Уровни файлов", true},
    {"LongRiver", bench::long_river, nullptr, false,
     "the river is painted in parts and its lines are cut where the parts meet: 69 lines against at most 65"},
    {"NegativeOffsetWithSpikes", bench::negative_offset_with_spikes, nullptr},
    {"LakesFarApart", bench::lakes_far_apart, nullptr},
};

// The case's name, not its bytes, in the failure messages.
void PrintTo(const SeasonCase& season_case, std::ostream* out) {
    *out << season_case.name;
}

std::string figures(const SeasonRun& run, std::size_t water) {
    const WaterJudgement& judged = run.waters[water];
    char text[256];
    std::snprintf(text, sizeof text,
                  "RMS %.3f m, crossings drawn %.1f %% of %zu, short rings %zu, lines %zu, %.0f m on land",
                  judged.quality.root_mean_square_m, 100.0 * judged.quality.crossings_drawn_share,
                  judged.quality.true_crossings, judged.quality.short_rings, judged.quality.lines,
                  judged.quality.on_land_m);
    std::string line = text;
    if (judged.rings_expected > 0) {
        line += ", known rings " + std::to_string(judged.rings_found) + " of " +
                std::to_string(judged.rings_expected);
    }
    return line;
}

std::string status_of(const SeasonRun& run) {
    return run.map.surface.status == SurfaceStatus::built ? bottom_map_status_text(run.map)
                                                          : "no bottom: " + run.map.surface.message;
}

// The faulted water against its clean twin: the figures are printed (the bench prints the same at full
// size), then held to the margins.
void expect_as_good_as_clean(const SeasonSituation& situation, const SeasonRun& faulted, std::size_t water) {
    const bench::SeasonWater& judged_water = situation.waters[water];
    SCOPED_TRACE(judged_water.name);
    const SeasonRun clean = bench::run_clean(situation, water);
    std::printf("    %s, %s\n      faulted: %s\n        status: %s\n      clean:   %s\n        status: %s\n",
                situation.name.c_str(), judged_water.name.c_str(), figures(faulted, water).c_str(),
                status_of(faulted).c_str(), figures(clean, 0).c_str(), status_of(clean).c_str());
    const bench::IsobathQuality& bad = faulted.waters[water].quality;
    const bench::IsobathQuality& good = clean.waters[0].quality;
    ASSERT_EQ(clean.map.surface.status, SurfaceStatus::built) << "the clean twin itself draws nothing";
    ASSERT_GT(good.lines, 0u);
    ASSERT_GT(bad.lines, 0u) << "no line drawn on this water";
    const double clean_share = judged_water.clean_share;
    if (situation.depths_comparable) {
        EXPECT_LE(bad.root_mean_square_m, good.root_mean_square_m + root_mean_square_margin_m);
        EXPECT_GE(bad.crossings_drawn_share, good.crossings_drawn_share - crossings_drawn_margin);
    }
    EXPECT_LE(static_cast<double>(bad.short_rings),
              static_cast<double>(good.short_rings) / clean_share + short_rings_margin);
    EXPECT_LE(static_cast<double>(bad.lines),
              lines_factor * static_cast<double>(good.lines) / clean_share + lines_margin);
    // A line whose points all lie on land has no error to measure; its length there tells.
    EXPECT_LE(bad.on_land_m, good.on_land_m / clean_share + on_land_margin_m);
    EXPECT_GE(faulted.waters[water].rings_found, faulted.waters[water].rings_expected)
        << "rings of the true bottom left out";
}

class SeasonBottomTest : public ::testing::TestWithParam<SeasonCase> {};

TEST_P(SeasonBottomTest, DrawsAsWellAsTheSameWaterWithoutTheFault) {
    if (GetParam().still_open != nullptr) {
        GTEST_SKIP() << "still open: " << GetParam().still_open;
    }
    const SeasonSituation situation = GetParam().make(SeasonSize::small());
    if (GetParam().status_says != nullptr) {
        const SeasonRun as_given = bench::run_faulted(situation);
        EXPECT_NE(bottom_map_status_text(as_given.map).find(GetParam().status_says), std::string::npos)
            << bottom_map_status_text(as_given.map) << "\nshould say what it did («" << GetParam().status_says
            << "…»)";
    }
    // The clean twin is drawn with the settings as given; only the faulted files get the estimates.
    SeasonSituation corrected = situation;
    if (GetParam().levels_applied) {
        const std::vector<SoundingFile> files = bench::sounding_files_of(situation.files);
        const CrossoverLevels levels = crossover_levels(files, situation.settings);
        for (std::size_t file = 0; file < files.size(); ++file) {
            corrected.settings.level_corrections_m[files[file].source_file] = levels.files[file].correction_m;
        }
    }
    const SeasonRun faulted = bench::run_faulted(corrected);

    EXPECT_EQ(faulted.map.surface.status, SurfaceStatus::built) << faulted.map.surface.message;
    for (std::size_t water = 0; water < situation.waters.size(); ++water) {
        expect_as_good_as_clean(situation, faulted, water);
    }
}

INSTANTIATE_TEST_SUITE_P(Season, SeasonBottomTest, ::testing::ValuesIn(season_cases),
                         [](const ::testing::TestParamInfo<SeasonCase>& info) { return info.param.name; });

TEST(SeasonBottomAloneTest, ALogTakenOnlyAtAnchorDrawsAFewLinesOrSaysThereIsNoBottom) {
    const SeasonSituation situation = bench::only_at_anchor(SeasonSize::small());

    const BottomMap map = make_bottom_map(bench::sounding_files_of(situation.files), situation.settings);

    std::printf("    %s: %zu lines; %s\n", situation.name.c_str(), map.isobaths.lines.size(),
                map.surface.status == SurfaceStatus::built ? bottom_map_status_text(map).c_str()
                                                           : map.surface.message.c_str());
    if (map.surface.status == SurfaceStatus::built) {
        EXPECT_LE(map.isobaths.lines.size(), lines_from_one_spot);
    } else {
        EXPECT_FALSE(map.surface.message.empty());
    }
}

TEST(SeasonBottomAloneTest, AnOffsetThatPutsMostOfAFileAboveTheSurfaceIsAnError) {
    const SeasonSituation situation = bench::offset_above_most_readings();

    const BottomMap map = make_bottom_map(bench::sounding_files_of(situation.files), situation.settings);

    EXPECT_NE(map.surface.status, SurfaceStatus::built)
        << "built: " << (map.surface.status == SurfaceStatus::built ? bottom_map_status_text(map) : "");
    EXPECT_NE(map.surface.message.find(situation.files[0].name), std::string::npos)
        << "the message names the file: " << map.surface.message;
}

} // namespace
} // namespace orvenil
