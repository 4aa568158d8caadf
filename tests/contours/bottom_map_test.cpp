/*
 * Checks that depth soundings become the right depth grid, isobaths and Russian status texts, with
 * a bowl-shaped lake of known depths as the yardstick. Lake points, often spoiled on purpose, go
 * through make_bottom_map or build_bottom_surface, and the resulting cells and rings are compared
 * with the depth or radius the lake itself gives. The interval, label and wording tests need no
 * soundings: they call the text functions directly or fill BottomSurface and IsobathSet by hand.
 * The tests share helpers but no mutable state, so they can run in any order. Inside a test the
 * surface status is asserted first, because the grid and rings mean something only once a surface
 * is built.
 */
#include "contours/bottom_map.h"
#include "contours/bowl_lake.h"
#include "contours/contour_messages.h"
#include "contours/far_fixes.h"
#include "contours/russian_plural.h"
#include "contours/sounding_cloud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace orvenil {
namespace {

using testing::BowlLake;
using testing::LakeFrame;
using testing::one_file;

// Serves both as a bad input value and as the starting value when a minimum is searched for.
constexpr double infinity = std::numeric_limits<double>::infinity();

// Only the cell size is set. The interval and the largest gap stay at their defaults, so tests
// that use this alone also exercise the values derived from the soundings.
BottomSettings settings_with_cell(double cell_m) {
    BottomSettings settings;
    settings.cell_size_m = cell_m;
    return settings;
}

// The result points into set.lines, so the set must outlive it and must not gain or lose lines
// meanwhile. Depths are matched with a tolerance because a caller may reach a level by repeated
// addition, which need not give the very same double as the traced line.
std::vector<const Isobath*> lines_at(const IsobathSet& set, double depth) {
    std::vector<const Isobath*> lines;
    for (const Isobath& line : set.lines) {
        if (std::abs(line.depth_m - depth) < 1e-9) {
            lines.push_back(&line);
        }
    }
    return lines;
}

// The largest distance of a line's points from the circle of the given radius around the lake's centre.
double farthest_from_circle(const Isobath& line, double radius, const LakeFrame& frame) {
    // Points inside and outside the circle count alike, since the absolute difference is taken. A
    // line without points gives 0, so a small result alone does not prove that a ring exists.
    double farthest = 0.0;
    for (const GeoPoint& point : line.points) {
        farthest = std::max(farthest, std::abs(frame.distance_from_centre(point.lon, point.lat) - radius));
    }
    return farthest;
}

// Levels whose true ring lies well inside the tracks: nearer the shore the hull of the tracks and its wide
// triangles may cut a ring, as they should.
std::vector<double> inner_levels(const BowlLake& lake, const IsobathSet& set) {
    // The set's interval must be above zero, or the loop would not advance. Adding 1.0 each time
    // visits 1, 2 and so on up to 10; 10.5 is the depth at the centre, where a ring shrinks to a
    // point.
    std::vector<double> levels;
    for (double level = set.interval_m; level < 10.5; level += set.interval_m) {
        if (lake.radius_of_depth(level) < 0.85 * lake.radius_m) {
            levels.push_back(level);
        }
    }
    return levels;
}

// Each inner level is one closed ring within one grid cell of the radius where the depth is that level less
// the shift.
void expect_true_rings(const BowlLake& lake, const BottomMap& map, double shift = 0.0) {
    // A failed ASSERT leaves only this helper, not the test that called it, so later checks in the
    // caller still run.
    ASSERT_EQ(map.surface.status, SurfaceStatus::built) << map.surface.message;
    const std::vector<double> levels = inner_levels(lake, map.isobaths);
    // Guards against an empty loop below, which would pass without having compared a single ring.
    ASSERT_GE(levels.size(), 5u);
    for (double level : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto lines = lines_at(map.isobaths, level);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0]->closed());
        // With a shift of 1.0, level 5 is compared with the circle where the lake is 4 m deep:
        // soundings that read 1 m deeper move each ring outwards to shallower water.
        EXPECT_LE(farthest_from_circle(*lines[0], lake.radius_of_depth(level - shift), lake.frame),
                  map.surface.grid.cell_size_m);
    }
}

// The degrees of a cell's centre, as the map window paints it.
GeoPoint cell_centre(const DepthGrid& grid, std::size_t column, std::size_t row) {
    // The added half moves from a cell's edge to its middle. With ten columns over one degree,
    // column 0 is centred 0.05 degrees east of the west edge. Row 0 is the southernmost, so rows
    // count northwards.
    return {grid.west + (column + 0.5) * (grid.east - grid.west) / grid.columns,
            grid.south + (row + 0.5) * (grid.north - grid.south) / grid.rows};
}

// The interval is left unset, so this covers the whole chain: interval chosen from the depth
// range, rings traced, points counted and the status line worded.
TEST(BottomMapTest, BowlLakeGivesClosedRingsAtTheTrueRadius) {
    const BowlLake lake;
    const auto points = lake.points();

    const BottomMap map = make_bottom_map(one_file(points), settings_with_cell(2.0));

    // The range from 0.5 to 10.5 m spans 10 m, for which an interval of 1 m gives the ten levels 1
    // to 10.
    EXPECT_EQ(map.isobaths.interval_m, 1.0);
    expect_true_rings(lake, map);
    EXPECT_EQ(map.surface.counts.used, points.size());
    EXPECT_EQ(map.surface.counts.dropped, 0u);
    // The bowl runs from 0.5 m at the shore to 10.5 m in the middle: one ring at each whole metre.
    EXPECT_EQ(bottom_map_status_text(map), "Изобаты: 10 линий через 1 м; отброшено 0 точек");
}

TEST(BottomMapTest, GridCellsInDegreesHoldTheDepthOfTheirPlace) {
    const BowlLake lake;
    const auto points = lake.points();

    const BottomSurface surface = build_bottom_surface(one_file(points), settings_with_cell(3.0));

    ASSERT_EQ(surface.status, SurfaceStatus::built);
    const DepthGrid& grid = surface.grid;
    // The bound is 400 cells of 3 m, or 1,200 m, plus two spare columns. A grid much wider than
    // the lake would break it.
    EXPECT_LE(grid.columns, 402u);
    std::size_t checked = 0;
    // Looking at each seventh row and column samples about one cell in 49, enough to catch a
    // shifted, mirrored or transposed grid without testing them all.
    for (std::size_t row = 0; row < grid.rows; row += 7) {
        for (std::size_t column = 0; column < grid.columns; column += 7) {
            const GeoPoint centre = cell_centre(grid, column, row);
            const double r = lake.frame.distance_from_centre(centre.lon, centre.lat);
            // Cells between 0.9 of the radius and one cell beyond the shore are not judged,
            // because the edge of the surface may cut them either way.
            if (r < 0.9 * lake.radius_m) {
                ASSERT_FALSE(std::isnan(grid.depth(column, row))) << column << ", " << row;
                EXPECT_NEAR(grid.depth(column, row), lake.depth_at(r), 0.02) << column << ", " << row;
                ++checked;
            } else if (r > lake.radius_m + grid.cell_size_m) {
                EXPECT_TRUE(std::isnan(grid.depth(column, row))) << column << ", " << row;
            }
        }
    }
    // Without this floor the test would also pass if no sampled cell had fallen inside the lake.
    EXPECT_GT(checked, 1000u);
}

TEST(BottomMapTest, WaterBetweenTracksWiderThanTheLargestGapStaysBlank) {
    const BowlLake lake;
    // No tracks for 200 m across the middle.
    const auto points = lake.points([](double y) { return std::abs(y) > 100.0; });
    // Returns two counts, blank cells first. The window of 600 by 170 m stops 15 m short of the
    // removed band on both sides, so cells at the edge of the surviving tracks do not blur the
    // answer.
    const auto middle_is_blank = [&](const DepthGrid& grid) {
        std::size_t blank = 0, filled = 0;
        for (std::size_t row = 0; row < grid.rows; ++row) {
            for (std::size_t column = 0; column < grid.columns; ++column) {
                const GeoPoint centre = cell_centre(grid, column, row);
                const double x = lake.frame.x_of(centre.lon);
                const double y = lake.frame.y_of(centre.lat);
                if (std::abs(x) < 300.0 && std::abs(y) < 85.0) {
                    (std::isnan(grid.depth(column, row)) ? blank : filled)++;
                }
            }
        }
        return std::pair{blank, filled};
    };

    // The first surface leaves largest_gap_m unset, so the limit comes from the spacing of the
    // tracks. The second sets 250 m, more than the width of the empty band, and the same points
    // must then be joined across it.
    BottomSettings settings = settings_with_cell(4.0);
    const BottomSurface gapped = build_bottom_surface(one_file(points), settings);
    settings.largest_gap_m = 250.0;
    const BottomSurface bridged = build_bottom_surface(one_file(points), settings);

    ASSERT_EQ(gapped.status, SurfaceStatus::built);
    ASSERT_EQ(bridged.status, SurfaceStatus::built);
    const auto [gapped_blank, gapped_filled] = middle_is_blank(gapped.grid);
    // The window holds about 150 by 42 cells of 4 m, some 6,400, so a floor of 1,000 is generous
    // and mainly rules out an empty count.
    EXPECT_GT(gapped_blank, 1000u);
    EXPECT_EQ(gapped_filled, 0u);
    const auto [bridged_blank, bridged_filled] = middle_is_blank(bridged.grid);
    EXPECT_EQ(bridged_blank, 0u);
    EXPECT_GT(bridged_filled, 1000u);
    // The tracks on either side keep their surface.
    const DepthGrid& grid = gapped.grid;
    // Rows are found from metres here, not degrees: the distance from the grid's south edge
    // divided by the cell size, rounded down. If south_m were -600, the row would be (200 + 600) /
    // 4 = 200.
    const std::size_t row_at_200_north = static_cast<std::size_t>((200.0 - grid.south_m) / grid.cell_size_m);
    EXPECT_FALSE(std::isnan(grid.depth(grid.columns / 2, row_at_200_north)));
}

TEST(BottomMapTest, TransducerOffsetAndLevelCorrectionShiftTheRings) {
    const BowlLake lake;
    BottomSettings settings = settings_with_cell(2.0);
    settings.interval_m = 1.0;

    // The offset is added to the measured depths, so 4 m of lake reads as 5 m and the 5 m ring
    // lies on the lake's 4 m circle. That is the shift of 1.0 handed to the ring check.
    settings.transducer_offset_m = 1.0;
    const auto points = lake.points();
    SCOPED_TRACE("offset");
    expect_true_rings(lake, make_bottom_map(one_file(points), settings), 1.0);

    // Every other track logged when the water stood 0.7 m lower; its file's correction puts it back.
    settings.transducer_offset_m = 0.0;
    // floor is needed south of the centre: y = -10 gives -1, whereas a plain cast of -0.5 would
    // give 0 and put it in the same group as y = 10. The odd group tests for "not 0" instead of
    // "equals 1", because -1 % 2 is -1 in C++.
    const auto even = lake.points([](double y) { return static_cast<int>(std::floor(y / 20.0)) % 2 == 0; });
    auto odd = lake.points([](double y) { return static_cast<int>(std::floor(y / 20.0)) % 2 != 0; });
    for (PointRecord& point : odd) {
        *point.depth -= 0.7;
    }
    // Neighbouring tracks now come from different files, so an error in one file's correction
    // shows up as a step between each pair of tracks.
    const std::vector<SoundingFile> files = {{"spring.gpx", even}, {"autumn.gpx", odd}};
    // Corrections are looked up by file name. Only the autumn file has one; the spring file stands
    // as measured.
    settings.level_corrections_m["autumn.gpx"] = 0.7;
    SCOPED_TRACE("level correction");
    expect_true_rings(lake, make_bottom_map(files, settings));

    // The counter-check: without the correction the same files must give a visibly wrong ring, or
    // the passing check above would prove nothing.
    settings.level_corrections_m.clear();
    const BottomMap uncorrected = make_bottom_map(files, settings);
    ASSERT_EQ(uncorrected.surface.status, SurfaceStatus::built);
    // The deepest water is still reported as 10.5 m, since the spring tracks were not lowered and
    // one of them passes close to the middle.
    EXPECT_NEAR(uncorrected.surface.max_depth_m, 10.5, 0.01);
    const auto five = lines_at(uncorrected.isobaths, 5.0);
    ASSERT_FALSE(five.empty());
    // 2.0 m is one cell, the tolerance the corrected rings had to meet, so the uncorrected line
    // has to fail that same measure.
    EXPECT_GT(farthest_from_circle(*five[0], lake.radius_of_depth(5.0), lake.frame), 2.0);
}

// One tripled depth and one zero are planted at known places. They must be counted as dropped, and
// the surface there must be filled from their neighbours as if nothing had happened.
TEST(BottomMapTest, SpikeAndZeroDepthAreLeftOutAndCounted) {
    const BowlLake lake;
    auto points = lake.points();
    std::size_t spike_index = 0, zero_index = 0;
    for (std::size_t index = 0; index < points.size(); ++index) {
        const double x = lake.frame.x_of(points[index].lon), y = lake.frame.y_of(points[index].lat);
        // The positions have gone from metres to degrees and back, so they are matched within a
        // millionth of a metre instead of exactly.
        if (std::abs(x - 100.0) < 1e-6 && std::abs(y - 110.0) < 1e-6) {
            spike_index = index;
        }
        if (std::abs(x + 200.0) < 1e-6 && std::abs(y + 150.0) < 1e-6) {
            zero_index = index;
        }
    }
    // Both indexes start at 0, so this also stops the test when neither place was found.
    ASSERT_NE(spike_index, zero_index);
    *points[spike_index].depth *= 3.0;
    points[zero_index].depth = 0.0;

    const BottomSurface surface = build_bottom_surface(one_file(points), settings_with_cell(1.0));

    ASSERT_EQ(surface.status, SurfaceStatus::built);
    EXPECT_EQ(surface.counts.dropped, 2u);
    EXPECT_EQ(surface.counts.used, points.size() - 2);
    const DepthGrid& grid = surface.grid;
    for (std::size_t index : {spike_index, zero_index}) {
        const double x = lake.frame.x_of(points[index].lon), y = lake.frame.y_of(points[index].lat);
        // The reverse of cell_centre: the share of the grid's width or height, times the number of
        // columns or rows, rounded down to the cell that holds the point.
        const auto column = static_cast<std::size_t>(
            (points[index].lon - grid.west) / (grid.east - grid.west) * static_cast<double>(grid.columns));
        const auto row = static_cast<std::size_t>((points[index].lat - grid.south) /
                                                  (grid.north - grid.south) * static_cast<double>(grid.rows));
        // The true depth is asked for at the very spots of the removed points. A spike that was
        // counted but still used would stand far outside 0.05 m.
        EXPECT_NEAR(grid.depth(column, row), lake.depth_at(std::hypot(x, y)), 0.05);
    }
}

// The neighbour search counts points into buckets when the soundings cover their extent and sorts them when
// they are spread thin; a spike must be found either way, and nothing else taken for one.
TEST(SpikeTest, AnIsolatedSpikeIsFoundInDenseAndSpreadSoundings) {
    // Lays a square of side by side points 2 m apart, with a slope of 1 cm per column so that
    // neighbours differ a little without any of them being a spike.
    const auto cluster = [](SoundingCloud& cloud, double west, double south, int side) {
        for (int row = 0; row < side; ++row) {
            for (int column = 0; column < side; ++column) {
                cloud.x.push_back(west + 2.0 * column);
                cloud.y.push_back(south + 2.0 * row);
                cloud.depth.push_back(5.0 + 0.01 * column);
            }
        }
    };
    SoundingCloud dense, spread;
    // The dense cloud has 2,601 points on a 100 m square. The spread one has only 75 points in
    // three clumps 5 km apart, so almost all of its extent is empty.
    cluster(dense, 0.0, 0.0, 51);
    cluster(spread, 0.0, 0.0, 5);
    cluster(spread, 5000.0, 0.0, 5);
    cluster(spread, 0.0, 5000.0, 5);
    for (SoundingCloud* cloud : {&dense, &spread}) {
        const std::size_t count = cloud->size();
        // Index 12 is the middle of the first 5 by 5 clump (row 2, column 2) in the spread cloud,
        // and column 12 of the first row in the dense one. The planted 15 m is unique, as the
        // slope ends at 5.5 m, so it can be searched for afterwards.
        cloud->depth[12] = 15.0;

        // The cloud is changed in place: besides the returned count, its size must fall by exactly
        // one and the planted depth must be gone.
        EXPECT_EQ(drop_spikes(*cloud, 50.0, true, nullptr)->spikes, 1u);
        EXPECT_EQ(cloud->size(), count - 1);
        EXPECT_EQ(std::count(cloud->depth.begin(), cloud->depth.end(), 15.0), 0);
    }
}

// Each case must end with its own status and a message, an empty grid and no lines. This is what
// lets a caller show the message without looking at the rest.
TEST(BottomMapTest, HopelessInputsGiveAClearMessageAndNoLines) {
    const LakeFrame frame;
    const auto point = [&](double x, double y, std::optional<double> depth) {
        return PointRecord::read("p", frame.lat_of(y), frame.lon_of(x), depth, std::nullopt,
                                 PointKind::trkpt);
    };
    // Four points but only two usable depths: one has no depth at all, and the case expects 0.1 m
    // not to count as a third.
    std::vector<PointRecord> two_depths = {point(0, 0, 3.0), point(50, 0, 4.0), point(0, 50, std::nullopt),
                                           point(50, 50, 0.1)};
    const std::vector<PointRecord> far_apart = {point(0, 0, 3.0), point(200, 0, 4.0), point(0, 200, 5.0)};
    std::vector<PointRecord> straight_track, flat_bottom, one_place;
    for (int step = 0; step < 200; ++step) {
        // The three sets differ only in what is missing. Here all points lie on y = 0.4 x and
        // enclose no area; the second set is a 20 by 10 patch with one depth; the third has 200
        // depths from 2.00 to 3.99 m at a single place.
        straight_track.push_back(point(step * 5.0, step * 2.0, 2.0 + step * 0.02));
        flat_bottom.push_back(point((step % 20) * 5.0, (step / 20) * 5.0, 4.0));
        one_place.push_back(point(10.0, 10.0, 2.0 + step * 0.01));
    }
    const struct {
        const char* name;
        std::vector<PointRecord> points;
        SurfaceStatus status;
        const char* says;
        // Left empty, the gap is derived from the soundings. Only the last case sets it, because
        // three points 200 m apart offer no track spacing to derive one from.
        std::optional<double> largest_gap_m = std::nullopt;
    } cases[] = {
        {"fewer than three depths", two_depths, SurfaceStatus::too_few_points, "трёх разных местах"},
        {"no points", {}, SurfaceStatus::too_few_points, "трёх разных местах"},
        {"one place measured many times", one_place, SurfaceStatus::too_few_points, "трёх разных местах"},
        {"one straight track", straight_track, SurfaceStatus::one_line, "на одной прямой"},
        {"all depths equal", flat_bottom, SurfaceStatus::flat, "Все глубины одинаковы (4 м)"},
        // Three places alone have no tracks to tell a gap of their own by.
        {"three places far apart", far_apart, SurfaceStatus::all_blank, "шире наибольшего разрыва (50 м)",
         50.0},
    };
    for (const auto& hopeless : cases) {
        SCOPED_TRACE(hopeless.name);
        BottomSettings settings;
        settings.largest_gap_m = hopeless.largest_gap_m;
        const BottomMap map = make_bottom_map(one_file(hopeless.points), settings);
        EXPECT_EQ(map.surface.status, hopeless.status);
        EXPECT_NE(map.surface.message.find(hopeless.says), std::string::npos) << map.surface.message;
        EXPECT_TRUE(map.surface.grid.depths.empty());
        EXPECT_TRUE(map.isobaths.lines.empty());
        if (hopeless.status == SurfaceStatus::all_blank) {
            // The gap actually used must be reported back even though no surface came out, since
            // the message quotes it.
            EXPECT_EQ(map.surface.largest_gap_m, hopeless.largest_gap_m) << "the gap the message names";
        }
    }
}

TEST(BottomMapTest, BadPointsStillGiveTheTrueBottom) {
    const BowlLake lake;
    BottomSettings settings = settings_with_cell(2.0);
    settings.interval_m = 1.0;

    // The same place measured twice: the surface takes the mean of the two depths.
    auto twice = lake.points();
    // The size is taken before the loop because the loop appends to the same vector; testing
    // twice.size() instead would never reach the end.
    const std::size_t count = twice.size();
    for (std::size_t index = 0; index < count; ++index) {
        PointRecord again = twice[index];
        *again.depth += 0.4;
        twice.push_back(again);
    }
    SCOPED_TRACE("duplicates");
    // A place measured as d and d + 0.4 averages to d + 0.2, so the 5 m ring belongs where the
    // lake is 4.8 m deep.
    expect_true_rings(lake, make_bottom_map(one_file(twice), settings), 0.2);

    // A bad fix near the equator and values that are no numbers.
    auto bad = lake.points();
    // The stray fix goes in among the good points, not at an end, so finding it cannot depend on
    // it being first or last.
    bad.insert(bad.begin() + 100, PointRecord::read("fix", 0.0, 0.0, 5.0, std::nullopt, PointKind::trkpt));
    bad.push_back(PointRecord::read("inf", 56.0, 37.5, infinity, std::nullopt, PointKind::trkpt));
    bad.push_back(PointRecord::read("inf", infinity, 37.5, 4.0, std::nullopt, PointKind::trkpt));
    bad.push_back(PointRecord::read("inf", 56.0, -infinity, 4.0, std::nullopt, PointKind::trkpt));
    bad.push_back(PointRecord::read("nan", 56.0, 37.5, std::nan(""), std::nullopt, PointKind::trkpt));
    const BottomMap map = make_bottom_map(one_file(bad), settings);
    SCOPED_TRACE("bad fix and infinities");
    expect_true_rings(lake, map);
    EXPECT_EQ(map.surface.counts.far, 1u);
    // The infinite depth, latitude and longitude make the three dropped points. The NaN depth
    // counts as having no depth, so it appears in no total.
    EXPECT_EQ(map.surface.counts.dropped, 3u);
    // 600 cells of 2 m plus two cover the lake alone. Had the fix near the equator entered the
    // extent, the grid would have had to stretch over thousands of kilometres.
    EXPECT_LE(map.surface.grid.columns, 602u);
    EXPECT_EQ(bottom_map_status_text(map),
              "Изобаты: 10 линий через 1 м; отброшено 3 точки; далеко от остальных: 1");
}

TEST(BottomMapTest, ALoneCurvedTrackIsNeverBridged) {
    const LakeFrame frame;
    std::vector<PointRecord> arc;
    for (int step = 0; step < 200; ++step) {
        // 200 steps of 0.015 rad at a radius of 300 m put the points 4.5 m apart along nearly half
        // a circle, whose two ends lie almost 600 m from each other.
        const double angle = step * 0.015;
        arc.push_back(PointRecord::read("p", frame.lat_of(300.0 * std::sin(angle)),
                                        frame.lon_of(300.0 * std::cos(angle)), 2.0 + angle, std::nullopt,
                                        PointKind::trkpt));
    }

    // Only the thin triangles along the track hold cell centres. A lone track has no spacing of tracks to
    // derive a gap from (its own would span the arc), so the gap is given.
    BottomSettings settings;
    settings.largest_gap_m = 50.0;
    const BottomSurface fine = build_bottom_surface(one_file(arc), settings);
    ASSERT_EQ(fine.status, SurfaceStatus::built) << fine.message;
    std::size_t filled = 0;
    for (std::size_t row = 0; row < fine.grid.rows; ++row) {
        for (std::size_t column = 0; column < fine.grid.columns; ++column) {
            if (!std::isnan(fine.grid.depth(column, row))) {
                const GeoPoint centre = cell_centre(fine.grid, column, row);
                // A filled cell much nearer the centre would mean that a triangle had been kept
                // across the open water inside the arc.
                EXPECT_NEAR(frame.distance_from_centre(centre.lon, centre.lat), 300.0, 1.0);
                ++filled;
            }
        }
    }
    EXPECT_GT(filled, 0u);
}

// Caps the number of points handed to the triangulation, first with a bound that can be met and
// then with one that cannot, where keeping the surface whole outranks the bound.
TEST(BottomMapTest, MergingBoundsTheTriangulationButNeverBlanksTheSurface) {
    const BowlLake lake;
    const auto points = lake.points();
    BottomSettings settings = settings_with_cell(2.0);
    settings.interval_m = 1.0;
    settings.max_surface_points = 3000;
    settings.largest_gap_m = 120.0;

    const BottomMap merged = make_bottom_map(one_file(points), settings);

    ASSERT_EQ(merged.surface.status, SurfaceStatus::built);
    EXPECT_LE(merged.surface.counts.merged, 3000u);
    // Merging down to 3,000 points needs stretches larger than a 2 m cell, so the rings below are
    // judged by the merge size instead of the cell size.
    EXPECT_GT(merged.surface.counts.merge_size_m, 2.0);
    for (double level : inner_levels(lake, merged.isobaths)) {
        const auto lines = lines_at(merged.isobaths, level);
        ASSERT_EQ(lines.size(), 1u) << level;
        EXPECT_LE(farthest_from_circle(*lines[0], lake.radius_of_depth(level), lake.frame),
                  merged.surface.counts.merge_size_m)
            << level;
    }

    // With the usual gap the stretches stop at half of it, above the bound: no cell inside the tracks is
    // left blank and the rings stay whole.
    settings.largest_gap_m = 50.0;
    settings.max_surface_points = 100;
    const BottomMap bounded = make_bottom_map(one_file(points), settings);
    ASSERT_EQ(bounded.surface.status, SurfaceStatus::built);
    // 50 / 2 = 25 m is where merging stops growing. Larger stretches could put neighbouring merged
    // points further apart than the allowed gap and open holes in the surface.
    EXPECT_NEAR(bounded.surface.counts.merge_size_m, 50.0 / 2.0, 1e-9);
    // More than ten times the requested 100 points remain, which shows that the limit on the merge
    // size won over the limit on the count.
    EXPECT_GT(bounded.surface.counts.merged, 1000u);
    const DepthGrid& grid = bounded.surface.grid;
    std::size_t inside = 0, blank = 0;
    for (std::size_t row = 0; row < grid.rows; ++row) {
        for (std::size_t column = 0; column < grid.columns; ++column) {
            const GeoPoint centre = cell_centre(grid, column, row);
            if (lake.frame.distance_from_centre(centre.lon, centre.lat) < 0.9 * lake.radius_m) {
                ++inside;
                blank += std::isnan(grid.depth(column, row)) ? 1 : 0;
            }
        }
    }
    // For a radius of about 600 m, the disc out to 0.9 of it holds some 229,000 cells of 2 m, so
    // this floor proves that the blank count covered the lake.
    EXPECT_GT(inside, 100'000u);
    EXPECT_EQ(blank, 0u);
    for (double level : inner_levels(lake, bounded.isobaths)) {
        const auto lines = lines_at(bounded.isobaths, level);
        ASSERT_EQ(lines.size(), 1u) << level;
        EXPECT_TRUE(lines[0]->closed()) << level;
    }
}

TEST(BottomMapTest, ACancelledRequestStopsWithoutLines) {
    const BowlLake lake;
    const auto points = lake.points();
    const std::atomic<bool> cancel{true};

    // The overloads that take a cancel flag return an optional, empty when the work was stopped.
    // The ones without it return the plain result. The flag is already raised here, so nothing may
    // be delivered.
    EXPECT_FALSE(make_bottom_map(one_file(points), BottomSettings{}, cancel).has_value());
    EXPECT_FALSE(build_bottom_surface(one_file(points), BottomSettings{}, cancel).has_value());

    // Cancelled inside GDAL's contour generator.
    const BottomSurface surface = build_bottom_surface(one_file(points), settings_with_cell(2.0));
    ASSERT_EQ(surface.status, SurfaceStatus::built);
    EXPECT_FALSE(trace_isobaths(surface, 1.0, cancel).has_value());
    // Not cancelled, the same calls give their results.
    const std::atomic<bool> going_on{false};
    const std::optional<IsobathSet> isobaths = trace_isobaths(surface, 1.0, going_on);
    ASSERT_TRUE(isobaths.has_value());
    EXPECT_FALSE(isobaths->lines.empty());
}

TEST(BottomMapTest, SettingsThatMakeNoSenseAreRefused) {
    const BowlLake lake;
    const auto points = lake.points();
    // Applies one change to otherwise default settings, so a refusal can be blamed on that single
    // value.
    const auto with = [](auto change) {
        BottomSettings settings;
        change(settings);
        return settings;
    };
    const BottomSettings cases[] = {
        with([](BottomSettings& s) { s.interval_m = 0.0; }),
        with([](BottomSettings& s) { s.interval_m = -1.0; }),
        with([](BottomSettings& s) { s.largest_gap_m = std::nan(""); }),
        with([](BottomSettings& s) { s.transducer_offset_m = infinity; }),
        with([](BottomSettings& s) { s.level_corrections_m["a.gpx"] = infinity; }),
        with([](BottomSettings& s) { s.transducer_offset_m = 100.5; }),
        with([](BottomSettings& s) { s.level_corrections_m["a.gpx"] = -101.0; }),
        with([](BottomSettings& s) { s.max_grid_side = 5000; }),
    };
    for (const BottomSettings& settings : cases) {
        const BottomMap map = make_bottom_map(one_file(points), settings);
        // Nonsense settings must be reported through status and message like any other failure,
        // not by an exception, although the points themselves are good.
        EXPECT_EQ(map.surface.status, SurfaceStatus::failed);
        EXPECT_FALSE(map.surface.message.empty());
        EXPECT_TRUE(map.isobaths.lines.empty());
    }

    // An interval that would give thousands of lines traces none and says why.
    const BottomSurface surface = build_bottom_surface(one_file(points), settings_with_cell(4.0));
    // About 10 m of depth at 1 mm steps would make some 10,000 lines. The surface is sound here,
    // so the refusal is reported in the isobath set's own message.
    const IsobathSet tiny = trace_isobaths(surface, 0.001);
    EXPECT_TRUE(tiny.lines.empty());
    EXPECT_NE(tiny.message.find("возьмите интервал крупнее"), std::string::npos);
}

// Ties the choice of interval to the number of lines it gives. From 0.5 to 30 m an interval of 2 m
// makes 14 lines, where 1 m would make 29.
TEST(IsobathLevelsTest, RoundIntervalGivesFiveToFifteenLines) {
    const struct {
        double min, max, interval;
    } cases[] = {
        {0.5, 10.5, 1.0},   {0.5, 30.0, 2.0}, {2.0, 60.0, 5.0},
        {3.0, 8.0, 0.5},    {1.0, 3.2, 0.5}, // too small a range for five lines: the finest interval
        {0.4, 200.0, 10.0},                  // too large for fifteen: the coarsest
    };
    for (const auto& range : cases) {
        EXPECT_EQ(choose_isobath_interval(range.min, range.max), range.interval)
            << range.min << "-" << range.max;
        const std::size_t lines = isobath_levels(range.min, range.max, range.interval).size();
        // Only these ranges can keep the promise of 5 to 15 lines with intervals from 0.5 to 10 m.
        // Outside them the count may miss it: 1.0 to 3.2 m gives 4 lines and 0.4 to 200 m gives
        // 19.
        if (range.max - range.min >= 2.5 && range.max - range.min <= 150.0) {
            EXPECT_GE(lines, 5u);
            EXPECT_LE(lines, 15u);
        }
    }
    // A level equal to either end of the range is left out: 0.5 and 3.0 are multiples of the
    // interval but do not appear.
    EXPECT_EQ(isobath_levels(0.5, 3.0, 0.5), (std::vector<double>{1.0, 1.5, 2.0, 2.5}));
    // Vectors compare their doubles exactly, so the levels must be the nearest doubles to 0.3, 0.6
    // and 0.9. A bare 3 * 0.3 gives 0.8999999999999999 and would fail.
    EXPECT_EQ(isobath_levels(0.1, 1.0, 0.3), (std::vector<double>{0.3, 0.6, 0.9}));
}

TEST(IsobathLevelsTest, LabelsUseADecimalComma) {
    EXPECT_EQ(isobath_label(3.0), "3 м");
    EXPECT_EQ(isobath_label(2.5), "2,5 м");
    EXPECT_EQ(isobath_label(0.25), "0,25 м");
    // The product is slightly below 0.9, and the label must not show those trailing digits.
    EXPECT_EQ(isobath_label(3 * 0.3), "0,9 м");
    EXPECT_EQ(isobath_label(10.0), "10 м");
    // Negative zero must not print its sign.
    EXPECT_EQ(isobath_label(-0.0), "0 м");
}

// The lines of a map as their depths, one entry per line, shallow first: what a stray point must not change.
std::vector<double> line_depths(const BottomMap& map) {
    std::vector<double> depths;
    for (const Isobath& line : map.isobaths.lines) {
        depths.push_back(line.depth_m);
    }
    return depths;
}

// Counts only the closed lines of a level, so a ring broken into open pieces is not mistaken for
// several rings.
std::size_t closed_lines_at(const IsobathSet& set, double depth) {
    const auto lines = lines_at(set, depth);
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(), [](const Isobath* line) { return line->closed(); }));
}

// A real survey is kept however far it lies from another; a fix with no company is left out and counted.
TEST(FarFixTest, OnlyPointsWithoutCompanyAreLeftOut) {
    const BowlLake lake;
    BowlLake north;
    north.radius_m = 450.0; // fewer points than the first lake: the median of all lies in the first
    // Moves the second lake's centre 8 km north of the first, so their waters do not touch and
    // each must yield a ring of its own.
    north.frame.centre_lat = lake.frame.lat_of(8000.0);
    BowlLake over_antimeridian;
    over_antimeridian.frame.centre_lon = 180.0;
    auto across = over_antimeridian.points();
    for (PointRecord& point : across) {
        // Brings longitudes past 180 back into range: 180.005 becomes -179.995. One lake then has
        // points with both signs, almost 360 degrees apart in plain numbers.
        point.lon = std::remainder(point.lon, 360.0);
    }
    auto two = lake.points();
    const auto second = north.points();
    two.insert(two.end(), second.begin(), second.end());
    auto bad_fix = lake.points();
    // Some 5,000 km away, on the equator.
    bad_fix.insert(bad_fix.begin() + 500,
                   PointRecord::read("fix", 0.0, -5.0, 5.0, std::nullopt, PointKind::trkpt));

    const struct {
        const char* name;
        // These references point at the lakes above, which must therefore live as long as the
        // table.
        const BowlLake& lake;
        std::vector<PointRecord> points;
        std::size_t far;
        std::size_t rings_at_5_m;
    } cases[] = {
        {"one survey", lake, lake.points(), 0, 1},
        {"two surveys 8 km apart", lake, two, 0, 2},
        {"a survey across longitude 180", over_antimeridian, across, 0, 1},
        {"one fix 5,000 km away", lake, bad_fix, 1, 1},
    };
    BottomSettings settings = settings_with_cell(4.0);
    // Fixed so that 5 m is a level in each case, whatever interval the depth range would have
    // suggested.
    settings.interval_m = 1.0;
    for (const auto& survey : cases) {
        SCOPED_TRACE(survey.name);
        const BottomMap map = make_bottom_map(one_file(survey.points), settings);

        ASSERT_EQ(map.surface.status, SurfaceStatus::built) << map.surface.message;
        EXPECT_EQ(map.surface.counts.far, survey.far);
        EXPECT_EQ(map.surface.counts.used, survey.points.size() - survey.far);
        EXPECT_EQ(closed_lines_at(map.isobaths, 5.0), survey.rings_at_5_m);
        // The ring of the lake it was built for lies where it should, whole.
        const auto five = lines_at(map.isobaths, 5.0);
        // Takes the best match among the 5 m lines, because with two surveys the other lake's ring
        // lies kilometres off. With no lines at all the result stays infinite and the check below
        // fails.
        const double nearest = std::transform_reduce(
            five.begin(), five.end(), infinity, [](double a, double b) { return std::min(a, b); },
            [&](const Isobath* line) {
                return farthest_from_circle(*line, survey.lake.radius_of_depth(5.0), survey.lake.frame);
            });
        EXPECT_LE(nearest, 4.0);
    }
}

// One bad depth next to a lake leaves the isobaths as they are without it, and is counted (a depth that is
// not a number counts as no depth at all).
TEST(SpikeTest, ASingleBadDepthChangesNoLine) {
    const BowlLake lake;
    const auto points = lake.points();
    // The northernmost track runs at 590 m; the point lies 30 m beyond it.
    const auto off_track = [&](double depth, double off_m = 30.0) {
        return PointRecord::read("bad", lake.frame.lat_of(590.0 + off_m), lake.frame.lon_of(0.0), depth,
                                 std::nullopt, PointKind::trkpt);
    };
    const std::size_t in_track = points.size() / 2;
    // The zero inside a track is compared with a lake that lacks that point altogether, since
    // dropping a sounding should equal never having measured it. The added points are compared
    // with the untouched lake.
    auto without_one = points;
    without_one.erase(without_one.begin() + static_cast<std::ptrdiff_t>(in_track));
    auto zero_in_track = points;
    zero_in_track[in_track].depth = 0.0;
    const auto with = [&](PointRecord point) {
        auto added = points;
        added.push_back(point);
        return added;
    };
    const BottomMap lake_map = make_bottom_map(one_file(points), settings_with_cell(4.0));
    const BottomMap lake_without_one = make_bottom_map(one_file(without_one), settings_with_cell(4.0));
    const struct {
        const char* name;
        std::vector<PointRecord> points;
        const BottomMap& clean;
        std::size_t dropped;
    } cases[] = {
        {"9999 m", with(off_track(9999.0)), lake_map, 1},
        {"9999 m alone, 200 m off", with(off_track(9999.0, 200.0)), lake_map, 1},
        {"1e25 m", with(off_track(1e25)), lake_map, 1},
        {"1e300 m", with(off_track(1e300)), lake_map, 1},
        {"-5 m", with(off_track(-5.0)), lake_map, 1},
        {"not a number", with(off_track(std::nan(""))), lake_map, 0},
        {"0 m inside a track", zero_in_track, lake_without_one, 1},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.name);
        const BottomMap map = make_bottom_map(one_file(bad.points), settings_with_cell(4.0));

        ASSERT_EQ(map.surface.status, SurfaceStatus::built) << map.surface.message;
        EXPECT_EQ(map.isobaths.interval_m, 1.0);
        // Compared exactly, without a tolerance: once the bad point is gone, the remaining
        // soundings are the same and so must be the levels and the number of lines at each.
        EXPECT_EQ(line_depths(map), line_depths(bad.clean));
        EXPECT_EQ(map.surface.counts.dropped, bad.dropped);
        // A bad depth that reached the range would show here first, and would change the chosen
        // interval along with it.
        EXPECT_EQ(map.surface.max_depth_m, bad.clean.surface.max_depth_m);
    }
}

TEST(IsobathLevelsTest, TooManyLevelsAreCountedBeforeAnyIntegerHoldsThem) {
    // No grid is filled in. The refusal has to come from the depth range and the interval alone,
    // before any grid is needed.
    BottomSurface surface;
    surface.status = SurfaceStatus::built;
    surface.min_depth_m = 0.5;
    surface.max_depth_m = 2e300;
    const IsobathSet huge_range = trace_isobaths(surface, 1.0);
    surface.max_depth_m = 10.5;
    // 10 m at 1e-19 m makes 1e20 levels, more than a 64-bit integer can hold, so the count has to
    // be kept and compared as a floating-point number.
    const IsobathSet tiny_interval = trace_isobaths(surface, 1e-19);

    for (const IsobathSet* set : {&huge_range, &tiny_interval}) {
        EXPECT_TRUE(set->lines.empty());
        EXPECT_NE(set->message.find("возьмите интервал крупнее"), std::string::npos) << set->message;
    }
    // rfind with position 0 matches only at the start of the text, so this checks how the message
    // begins.
    EXPECT_EQ(tiny_interval.message.rfind("Интервал 1e-19 м даёт 1e+20 изобат, больше 1000", 0), 0u)
        << tiny_interval.message;
    EXPECT_TRUE(isobath_levels(0.5, 2e300, 1.0).empty());
}

TEST(IsobathLevelsTest, LabelsOfAnySizeAreWholeNumbers) {
    // Very large and very small values switch to an exponent but keep the decimal comma. 0.0005
    // rounds to three decimals as 0,001, while 0.0004, which would round to nothing, keeps its own
    // digits.
    const struct {
        double depth;
        const char* label;
    } cases[] = {
        {1e300, "1e+300 м"}, {-1.7976931348623157e308, "-1,7976931348623157e+308 м"},
        {1e15, "1e+15 м"},   {123456789.25, "123456789,25 м"},
        {1e-19, "1e-19 м"},  {0.0004, "0,0004 м"},
        {0.0005, "0,001 м"}, {std::numeric_limits<double>::quiet_NaN(), "nan м"},
        {infinity, "inf м"},
    };
    for (const auto& value : cases) {
        EXPECT_EQ(isobath_label(value.depth), value.label) << value.depth;
    }
    EXPECT_EQ(flat_bottom_text(1e300), "Все глубины одинаковы (1e+300 м): изобат нет.");
}

TEST(RussianFormsTest, CountsTakeTheFormTheirNumberNeeds) {
    const struct {
        std::size_t count;
        const char* lines;
        const char* status;
        const char* left_out;
        const char* too_many;
    } cases[] = {
        {1, "1 линия", "Изобаты: 1 линия через 1 м; отброшена 1 точка", "Отброшена 1 точка.", "1001 изобату"},
        {3, "3 линии", "Изобаты: 3 линии через 1 м; отброшено 3 точки", "Отброшено 3 точки.", "1003 изобаты"},
        {11, "11 линий", "Изобаты: 11 линий через 1 м; отброшено 11 точек", "Отброшено 11 точек.",
         "1011 изобат"},
        {21, "21 линия", "Изобаты: 21 линия через 1 м; отброшена 21 точка", "Отброшена 21 точка.",
         "1021 изобату"},
        {0, "0 линий", "Изобаты: 0 линий через 1 м; отброшено 0 точек", "", "1000 изобат"},
    };
    for (const auto& form : cases) {
        SCOPED_TRACE(form.count);
        BottomSurface surface;
        surface.counts.dropped = form.count;
        IsobathSet isobaths;
        isobaths.interval_m = 1.0;
        // Only the number of lines matters to the text, so default-made isobaths are enough.
        isobaths.lines.resize(form.count);

        EXPECT_EQ(russian_count(form.count, {"линия", "линии", "линий", "линии"}), form.lines);
        EXPECT_EQ(bottom_map_status_text(surface, isobaths), form.status);
        EXPECT_EQ(left_out_points_text(surface.counts), form.left_out);
        // Adding 1000 keeps the last two digits of the count, so the same endings are tested on a
        // number above the limit of lines.
        EXPECT_NE(too_many_isobaths_text(0.01, 1000.0 + form.count).find(form.too_many), std::string::npos);
    }
    SoundingCounts both;
    both.dropped = 2;
    both.far = 5;
    // The number of far points stands after a colon with no noun, so it needs no form of its own.
    EXPECT_EQ(left_out_points_text(both), "Отброшено 2 точки. Далеко от остальных: 5.");
}

TEST(BottomStatusTest, TheWindowsLineIsTheSummaryOrTheReasonWithWhatWasLeftOut) {
    BottomSurface built;
    built.status = SurfaceStatus::built;
    built.counts.dropped = 3;
    built.counts.far = 1;
    IsobathSet twelve;
    twelve.interval_m = 1.0;
    twelve.lines.resize(12);
    // Copied from the built surface to carry over its counts of 3 dropped and 1 far, which must
    // then show up after the reason.
    BottomSurface flat = built;
    flat.status = SurfaceStatus::flat;
    flat.message = flat_bottom_text(3.0);
    BottomSurface flat_and_clean = flat;
    flat_and_clean.counts = SoundingCounts{};
    IsobathSet too_many;
    too_many.interval_m = 0.001;
    too_many.message = too_many_isobaths_text(0.001, 20000.0);
    const struct {
        const char* name;
        const BottomSurface& surface;
        // Some rows bind this reference to a temporary IsobathSet{}. Brace initialisation of the
        // table extends that temporary's life to the table's own, so the loop below may still read
        // it.
        const IsobathSet& isobaths;
        std::string text;
        bool problem;
    } cases[] = {
        {"built", built, twelve, "Изобаты: 12 линий через 1 м; отброшено 3 точки; далеко от остальных: 1",
         false},
        {"no surface, points left out", flat, IsobathSet{},
         "Все глубины одинаковы (3 м): изобат нет. Отброшено 3 точки. Далеко от остальных: 1.", true},
        {"no surface, nothing left out", flat_and_clean, IsobathSet{}, flat_bottom_text(3.0), true},
        {"no lines", built, too_many, too_many_isobaths_text(0.001, 20000.0), true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const BottomStatus status = bottom_status(test.surface, test.isobaths);
        EXPECT_EQ(status.text, test.text);
        EXPECT_EQ(status.problem, test.problem);
    }
}

} // namespace
} // namespace orvenil
