// The time of the crossover estimate of file levels for a season of 100 logs of 10,000 soundings each, on a
// small lake fished all over (2 km across: tracks some 1.6 m apart on average) and a larger one (6 km), and
// how close the estimates come to the levels the logs were made at.
//
// crossover-levels-bench [SIDE_M...]

#include "contours/crossover_levels.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int logs = 100;
constexpr int soundings_per_log = 10'000;
constexpr double step_m = 2.5; // a boat at 9 km/h logging every second

struct Season {
    std::vector<orvenil::FileTrack> tracks;
    std::vector<double> levels_m; // how much deeper each log reads than the bottom
};

// A lake whose bottom rolls by ±3 m around 8 m, sounded by boats wandering from random places, turning back
// at the shore; each log at a water level up to 1 m off and with 0.1 m of noise.
Season season_on_lake(double side_m) {
    std::mt19937 random(1);
    std::uniform_real_distribution<double> level(-1.0, 1.0);
    std::uniform_real_distribution<double> turn(-0.15, 0.15);
    std::uniform_real_distribution<double> place(-side_m / 2.0, side_m / 2.0);
    std::uniform_real_distribution<double> heading_of(-std::numbers::pi, std::numbers::pi);
    std::normal_distribution<double> noise(0.0, 0.1);
    Season season;
    for (int log = 0; log < logs; ++log) {
        season.levels_m.push_back(level(random));
        orvenil::FileTrack track;
        double x = place(random);
        double y = place(random);
        double heading = heading_of(random);
        for (int sounding = 0; sounding < soundings_per_log; ++sounding) {
            heading += turn(random);
            x += step_m * std::cos(heading);
            y += step_m * std::sin(heading);
            if (std::abs(x) > side_m / 2.0 || std::abs(y) > side_m / 2.0) {
                heading += std::numbers::pi;
                x = std::clamp(x, -side_m / 2.0, side_m / 2.0);
                y = std::clamp(y, -side_m / 2.0, side_m / 2.0);
            }
            track.x.push_back(x);
            track.y.push_back(y);
            track.depth.push_back(8.0 + 3.0 * std::sin(x / 300.0) * std::cos(y / 250.0) +
                                  season.levels_m.back() + noise(random));
        }
        season.tracks.push_back(std::move(track));
    }
    return season;
}

// The largest miss of an estimate: each log's correction should undo its level less the season's mean level.
double worst_miss_m(const Season& season, const orvenil::CrossoverLevels& levels) {
    double mean = 0.0;
    for (double level : season.levels_m) {
        mean += level / static_cast<double>(season.levels_m.size());
    }
    double worst = 0.0;
    for (std::size_t log = 0; log < season.levels_m.size(); ++log) {
        worst = std::max(worst, std::abs(levels.files[log].correction_m + season.levels_m[log] - mean));
    }
    return worst;
}

void measure(double side_m) {
    const Season season = season_on_lake(side_m);
    double best_s = 1e9;
    double best_processor_s = 1e9;
    orvenil::CrossoverLevels levels;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t processor_start = std::clock();
        levels = orvenil::estimate_levels(season.tracks);
        best_processor_s =
            std::min(best_processor_s, static_cast<double>(std::clock() - processor_start) / CLOCKS_PER_SEC);
        best_s =
            std::min(best_s, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::size_t crossings = 0;
    for (const orvenil::LevelEstimate& estimate : levels.files) {
        crossings += estimate.crossings;
    }
    // The processor time too: on a shared machine the wall clock counts the others' work.
    std::printf("lake %.0f m across, %d logs of %d soundings: %.3f s, %.3f s of processor (best of 3; target "
                "well under 0.5 s), %zu crossings per log, worst level off by %.3f m\n",
                side_m, logs, soundings_per_log, best_s, best_processor_s, crossings / logs,
                worst_miss_m(season, levels));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        measure(2000.0);
        measure(6000.0);
    }
    for (int index = 1; index < argc; ++index) {
        measure(std::atof(argv[index]));
    }
    return 0;
}
