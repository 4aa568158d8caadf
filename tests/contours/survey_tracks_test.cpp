// A file read as the track it is: where the boat stood, the dropouts along it and the fixes another file had.

#include "contours/survey_tracks.h"
#include "contours/track_thinning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace orvenil {
namespace {

// Marks a fix without a time. NaN is not equal even to itself, so it has to be tested with isnan
// and never with ==.
constexpr double no_time = std::numeric_limits<double>::quiet_NaN();

// A track in metres: fixes `interval_s` apart (no times when NaN), depth 10 m unless `depth_at` says.
struct TrackBuilder {
    // Parallel columns, one entry in each per fix. Whatever adds a fix must push to all six, or
    // the indices stop matching.
    SoundingCloud cloud;
    double clock = 1'714'543'200.0; // 2024-05-01 06:00 UTC
    // The file number stamped on the fixes that follow; changing it between calls starts the track
    // of another file in the same cloud.
    std::uint32_t file = 0;

    // Stamps the current clock and then advances it, so the first fix has the starting time and
    // the next one comes a full interval later. With a NaN interval the fix gets no_time and the
    // clock stands still.
    void fix(double x, double y, double depth, double interval_s) {
        cloud.x.push_back(x);
        cloud.y.push_back(y);
        cloud.depth.push_back(depth);
        cloud.raw_depth.push_back(depth);
        cloud.track.push_back(file);
        cloud.time.push_back(std::isnan(interval_s) ? no_time : clock);
        clock += std::isnan(interval_s) ? 0.0 : interval_s;
    }
    // Straight east at `speed` m/s for `seconds`, from where the last fix was.
    void run(double speed, double seconds, double interval_s, double depth = 10.0) {
        // Without times, a step of 1 s still sets the spacing. run(5, 100, 1) on an empty track
        // gives 100 fixes at x = 5, 10 ... 500. Counting starts at 1 so that the first fix doesn't
        // repeat the last one already there.
        const double start_x = cloud.x.empty() ? 0.0 : cloud.x.back();
        const auto fixes = static_cast<std::size_t>(seconds / (std::isnan(interval_s) ? 1.0 : interval_s));
        for (std::size_t step = 1; step <= fixes; ++step) {
            const double t = static_cast<double>(step) * (std::isnan(interval_s) ? 1.0 : interval_s);
            fix(start_x + speed * t, 0.0, depth, interval_s);
        }
    }
    // Swinging within `radius` of where the last fix was, for `seconds`.
    void stay(double radius, double seconds, double interval_s) {
        // The place is taken from the last fix before the loop adds any, so the swing doesn't
        // wander off with its own fixes.
        const double centre_x = cloud.x.empty() ? 0.0 : cloud.x.back();
        const auto fixes = static_cast<std::size_t>(seconds / (std::isnan(interval_s) ? 1.0 : interval_s));
        for (std::size_t step = 0; step < fixes; ++step) {
            // The bearing turns 0.37 rad per fix while the distance slowly grows and shrinks
            // between 0 and radius. The fixes therefore fill the circle instead of tracing its
            // rim, and the depth wobbles by up to 5 cm as it would at anchor.
            const double angle = 0.37 * static_cast<double>(step);
            const double reach = radius * std::abs(std::sin(0.011 * static_cast<double>(step)));
            fix(centre_x + reach * std::cos(angle), reach * std::sin(angle), 10.0 + 0.05 * std::sin(angle),
                interval_s);
        }
    }
};

TEST(StaysTest, APlaceWhereTheBoatStoodBecomesOneSoundingAndASurveyStays) {
    // Each row is one track with the number of stays to be found in it. The last two rows must
    // give none: one pause is too short, and the drift is slow but covers 300 m in its 600 s.
    const struct {
        const char* name;
        double interval_s;
        double stay_radius_m;
        double stay_seconds;
        double drift_m_per_s; // instead of a stay, when positive
        std::size_t places;
    } cases[] = {
        {"ten minutes at the ramp within 3 m, 1 Hz", 1.0, 3.0, 600.0, 0.0, 1},
        {"two hours at anchor within 8 m, 1 Hz", 1.0, 8.0, 7200.0, 0.0, 1},
        {"twenty minutes at anchor within 8 m, 5 Hz", 0.2, 8.0, 1200.0, 0.0, 1},
        {"a stay in a file without times", no_time, 5.0, 600.0, 0.0, 1},
        {"a minute waiting is no stay", 1.0, 3.0, 60.0, 0.0, 0},
        {"a slow drift surveying at 0.5 m/s", 1.0, 0.0, 0.0, 0.5, 0},
    };
    for (const auto& situation : cases) {
        SCOPED_TRACE(situation.name);
        TrackBuilder track;
        // A run at 5 m/s before and after puts survey fixes on both sides of the stay, so a
        // collapse that takes too much shows up in the counts.
        track.run(5.0, 100.0, situation.interval_s);
        if (situation.drift_m_per_s > 0.0) {
            track.run(situation.drift_m_per_s, 600.0, situation.interval_s);
        } else {
            track.stay(situation.stay_radius_m, situation.stay_seconds, situation.interval_s);
        }
        track.run(5.0, 100.0, situation.interval_s);
        // Taken before the call, because collapse_stays edits the cloud in place.
        const std::size_t before = track.cloud.size();

        const Stays stays = collapse_stays(track.cloud);

        EXPECT_EQ(stays.places, situation.places);
        // Each stay's fixes give way to a single sounding. In the first row 100 + 600 + 100 = 800
        // fixes go in, and if exactly the 600 are collapsed, 800 - 600 + 1 = 201 remain.
        EXPECT_EQ(track.cloud.size(), before - stays.fixes + stays.places);
        if (situation.places > 0) {
            // The survey on either side is kept whole: only the stay's own fixes went.
            const std::size_t stay_fixes = static_cast<std::size_t>(
                situation.stay_seconds / (std::isnan(situation.interval_s) ? 1.0 : situation.interval_s));
            // The border between arriving and standing isn't sharp, so 5 % is allowed either way:
            // 30 fixes for a stay of 600.
            EXPECT_NEAR(static_cast<double>(stays.fixes), static_cast<double>(stay_fixes),
                        0.05 * static_cast<double>(stay_fixes));
        }
    }
}

TEST(DropoutsTest, ARunOffTheTrackOnBothSidesIsCutAndASlopeOrAStepStays) {
    using Profile = std::function<double(int)>;
    // The true bottoms. The gentle one deepens by 2 cm per fix and the steep one by 20 cm, which
    // over 2 m of travel is a 10 % slope. The third jumps once and stays deep, so unlike a dropout
    // it never returns to the depth before it.
    const Profile gentle = [](int step) { return 3.0 + 0.02 * step; };
    const Profile steep = [](int step) { return 2.0 + 0.2 * step; };
    const Profile step_down = [](int step) { return step < 200 ? 5.0 : 20.0; };
    const struct {
        const char* name;
        Profile true_depth;
        Profile reading;
        // How many readings must go. For the echo these are steps 200 to 211, where for instance a
        // true 7 m is read as 14 m; for the last two rows reading and truth are the same and
        // nothing may be cut.
        std::size_t dropped;
    } cases[] = {
        {"twelve readings of a double echo", gentle,
         [&](int step) { return step >= 200 && step < 212 ? 2.0 * gentle(step) : gentle(step); }, 12},
        {"eight readings of a lost bottom", gentle,
         [&](int step) { return step >= 100 && step < 108 ? 80.0 : gentle(step); }, 8},
        {"a steep slope", steep, steep, 0},
        {"a step from 5 to 20 m", step_down, step_down, 0},
    };
    for (const auto& situation : cases) {
        SCOPED_TRACE(situation.name);
        TrackBuilder track;
        for (int step = 0; step < 400; ++step) {
            // Fixes lie 2 m and 0.2 s apart, a boat at 10 m/s. With x = 2 * step the step can be
            // worked out again from the position after the cut.
            track.fix(2.0 * step, 0.0, situation.reading(step), 0.2);
        }
        measure_along_tracks(track.cloud);

        EXPECT_EQ(drop_track_dropouts(track.cloud), situation.dropped);
        // What is left is the true track, every reading of it.
        ASSERT_EQ(track.cloud.size(), 400 - situation.dropped);
        for (std::size_t index = 0; index < track.cloud.size(); ++index) {
            // Once readings are cut, the index no longer equals the step: with steps 200 to 211
            // gone, index 200 holds x = 424, which is step 212.
            const int step = static_cast<int>(std::lround(track.cloud.x[index] / 2.0));
            // Compared as equal doubles, because the readings that stay must be left as they were
            // and not smoothed or filled in.
            EXPECT_DOUBLE_EQ(track.cloud.depth[index], situation.true_depth(step)) << "at step " << step;
        }
    }
}

TEST(RepeatsTest, AFixAnotherFileHadCountsOnceButAnotherDaysFixAtTheSamePlaceStays) {
    TrackBuilder first;
    first.run(5.0, 300.0, 1.0);
    // The same positions, depths and times under another file number, as when one log is saved
    // twice.
    TrackBuilder exported_again = first;
    for (std::uint32_t& file : exported_again.cloud.track) {
        file = 1;
    }
    TrackBuilder next_day = exported_again;
    // Exactly one day later at the same places and depths, so the time alone tells these fixes
    // from the first file's.
    for (double& time : next_day.cloud.time) {
        time += 86'400.0;
    }
    // Appends the second cloud after the first, fix by fix, through push_back_from. The first is
    // copied, so neither source changes and both can be used again below.
    const auto joined = [](const SoundingCloud& a, const SoundingCloud& b) {
        SoundingCloud both = a;
        for (std::size_t index = 0; index < b.size(); ++index) {
            both.push_back_from(b, index);
        }
        return both;
    };

    SoundingCloud twice = joined(first.cloud, exported_again.cloud);
    // The cloud is edited in place: of 600 fixes the 300 repeated ones go and one copy of each
    // remains.
    const RepeatedFixes repeated = drop_repeated_fixes(twice);
    EXPECT_EQ(repeated.count, first.cloud.size());
    EXPECT_EQ(twice.size(), first.cloud.size());
    // The 300 repeats come from the same two files, so the pair is reported once and not once per
    // fix, with the lower file number first.
    ASSERT_EQ(repeated.file_pairs.size(), 1u);
    EXPECT_EQ(repeated.file_pairs[0], (std::pair<std::uint32_t, std::uint32_t>{0, 1}));

    SoundingCloud two_days = joined(first.cloud, next_day.cloud);
    EXPECT_EQ(drop_repeated_fixes(two_days).count, 0u);
    EXPECT_EQ(two_days.size(), 2 * first.cloud.size());
}

// Found by fuzzing: with more files than places allowed, the stride grew until it was infinite.
TEST(ThinningTest, MoreTracksThanPlacesAllowedStopAtOnePlaceEach) {
    TrackBuilder tracks;
    // Ten files of two fixes each, 2 m apart within a file and 30 m between files, against a limit
    // of three places.
    for (std::uint32_t file = 0; file < 10; ++file) {
        tracks.file = file;
        tracks.fix(30.0 * file, 0.0, 5.0, 1.0);
        tracks.fix(30.0 * file + 2.0, 0.0, 5.0, 1.0);
    }
    measure_along_tracks(tracks.cloud);

    const ThinnedTracks thinned =
        thin_along_tracks(tracks.cloud, 0.5, std::numeric_limits<double>::infinity(), 3);

    EXPECT_TRUE(std::isfinite(thinned.stride_m));
    // Each file keeps one place however long the stride gets, so ten is the least that can be
    // reached and the limit of three gives way.
    EXPECT_EQ(thinned.places.size(), 10u);
}

} // namespace
} // namespace orvenil
