#include "contours/bottom_map.h"
#include "contours/bowl_lake.h"
#include "contours/sounding_cloud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orvenil {
namespace {

using testing::BowlLake;
using testing::LakeFrame;
using testing::one_file;

constexpr double infinity = std::numeric_limits<double>::infinity();

BottomSettings settings_with_cell(double cell_m) {
    BottomSettings settings;
    settings.cell_size_m = cell_m;
    return settings;
}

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
    double farthest = 0.0;
    for (const GeoPoint& point : line.points) {
        farthest = std::max(farthest, std::abs(frame.distance_from_centre(point.lon, point.lat) - radius));
    }
    return farthest;
}

// Levels whose true ring lies well inside the tracks: nearer the shore the hull of the tracks and its wide
// triangles may cut a ring, as they should.
std::vector<double> inner_levels(const BowlLake& lake, const IsobathSet& set) {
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
    ASSERT_EQ(map.surface.status, SurfaceStatus::built) << map.surface.message;
    const std::vector<double> levels = inner_levels(lake, map.isobaths);
    ASSERT_GE(levels.size(), 5u);
    for (double level : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto lines = lines_at(map.isobaths, level);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0]->closed());
        EXPECT_LE(farthest_from_circle(*lines[0], lake.radius_of_depth(level - shift), lake.frame),
                  map.surface.grid.cell_size_m);
    }
}

// The degrees of a cell's centre, as the map window paints it.
GeoPoint cell_centre(const DepthGrid& grid, std::size_t column, std::size_t row) {
    return {grid.west + (column + 0.5) * (grid.east - grid.west) / grid.columns,
            grid.south + (row + 0.5) * (grid.north - grid.south) / grid.rows};
}

TEST(BottomMapTest, BowlLakeGivesClosedRingsAtTheTrueRadius) {
    const BowlLake lake;
    const auto points = lake.points();

    const BottomMap map = make_bottom_map(one_file(points), settings_with_cell(2.0));

    EXPECT_EQ(map.isobaths.interval_m, 1.0);
    expect_true_rings(lake, map);
    EXPECT_EQ(map.surface.counts.used, points.size());
    EXPECT_EQ(map.surface.counts.dropped, 0u);
    EXPECT_EQ(bottom_map_status_text(map), "Изобаты: " + std::to_string(map.isobaths.lines.size()) +
                                               " линий через 1 м; отброшено 0 точек");
}

TEST(BottomMapTest, GridCellsInDegreesHoldTheDepthOfTheirPlace) {
    const BowlLake lake;
    const auto points = lake.points();

    const BottomSurface surface = build_bottom_surface(one_file(points), settings_with_cell(3.0));

    ASSERT_EQ(surface.status, SurfaceStatus::built);
    const DepthGrid& grid = surface.grid;
    EXPECT_LE(grid.columns, 402u);
    std::size_t checked = 0;
    for (std::size_t row = 0; row < grid.rows; row += 7) {
        for (std::size_t column = 0; column < grid.columns; column += 7) {
            const GeoPoint centre = cell_centre(grid, column, row);
            const double r = lake.frame.distance_from_centre(centre.lon, centre.lat);
            if (r < 0.9 * lake.radius_m) {
                ASSERT_FALSE(std::isnan(grid.depth(column, row))) << column << ", " << row;
                EXPECT_NEAR(grid.depth(column, row), lake.depth_at(r), 0.02) << column << ", " << row;
                ++checked;
            } else if (r > lake.radius_m + grid.cell_size_m) {
                EXPECT_TRUE(std::isnan(grid.depth(column, row))) << column << ", " << row;
            }
        }
    }
    EXPECT_GT(checked, 1000u);
}

TEST(BottomMapTest, WaterBetweenTracksWiderThanTheLargestGapStaysBlank) {
    const BowlLake lake;
    // No tracks for 200 m across the middle.
    const auto points = lake.points([](double y) { return std::abs(y) > 100.0; });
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

    BottomSettings settings = settings_with_cell(4.0);
    const BottomSurface gapped = build_bottom_surface(one_file(points), settings);
    settings.largest_gap_m = 250.0;
    const BottomSurface bridged = build_bottom_surface(one_file(points), settings);

    ASSERT_EQ(gapped.status, SurfaceStatus::built);
    ASSERT_EQ(bridged.status, SurfaceStatus::built);
    const auto [gapped_blank, gapped_filled] = middle_is_blank(gapped.grid);
    EXPECT_GT(gapped_blank, 1000u);
    EXPECT_EQ(gapped_filled, 0u);
    const auto [bridged_blank, bridged_filled] = middle_is_blank(bridged.grid);
    EXPECT_EQ(bridged_blank, 0u);
    EXPECT_GT(bridged_filled, 1000u);
    // The tracks on either side keep their surface.
    const DepthGrid& grid = gapped.grid;
    const std::size_t row_at_200_north = static_cast<std::size_t>((200.0 - grid.south_m) / grid.cell_size_m);
    EXPECT_FALSE(std::isnan(grid.depth(grid.columns / 2, row_at_200_north)));
}

TEST(BottomMapTest, TransducerOffsetAndLevelCorrectionShiftTheRings) {
    const BowlLake lake;
    BottomSettings settings = settings_with_cell(2.0);
    settings.interval_m = 1.0;

    settings.transducer_offset_m = 1.0;
    const auto points = lake.points();
    SCOPED_TRACE("offset");
    expect_true_rings(lake, make_bottom_map(one_file(points), settings), 1.0);

    // Every other track logged when the water stood 0.7 m lower; its file's correction puts it back.
    settings.transducer_offset_m = 0.0;
    const auto even = lake.points([](double y) { return static_cast<int>(std::floor(y / 20.0)) % 2 == 0; });
    auto odd = lake.points([](double y) { return static_cast<int>(std::floor(y / 20.0)) % 2 != 0; });
    for (PointRecord& point : odd) {
        *point.depth -= 0.7;
    }
    const std::vector<SoundingFile> files = {{"spring.gpx", even}, {"autumn.gpx", odd}};
    settings.level_corrections_m["autumn.gpx"] = 0.7;
    SCOPED_TRACE("level correction");
    expect_true_rings(lake, make_bottom_map(files, settings));

    settings.level_corrections_m.clear();
    const BottomMap uncorrected = make_bottom_map(files, settings);
    ASSERT_EQ(uncorrected.surface.status, SurfaceStatus::built);
    EXPECT_NEAR(uncorrected.surface.max_depth_m, 10.5, 0.01);
    const auto five = lines_at(uncorrected.isobaths, 5.0);
    ASSERT_FALSE(five.empty());
    EXPECT_GT(farthest_from_circle(*five[0], lake.radius_of_depth(5.0), lake.frame), 2.0);
}

TEST(BottomMapTest, SpikeAndZeroDepthAreLeftOutAndCounted) {
    const BowlLake lake;
    auto points = lake.points();
    std::size_t spike_index = 0, zero_index = 0;
    for (std::size_t index = 0; index < points.size(); ++index) {
        const double x = lake.frame.x_of(points[index].lon), y = lake.frame.y_of(points[index].lat);
        if (std::abs(x - 100.0) < 1e-6 && std::abs(y - 110.0) < 1e-6) {
            spike_index = index;
        }
        if (std::abs(x + 200.0) < 1e-6 && std::abs(y + 150.0) < 1e-6) {
            zero_index = index;
        }
    }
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
        const auto column = static_cast<std::size_t>(
            (points[index].lon - grid.west) / (grid.east - grid.west) * static_cast<double>(grid.columns));
        const auto row = static_cast<std::size_t>((points[index].lat - grid.south) /
                                                  (grid.north - grid.south) * static_cast<double>(grid.rows));
        EXPECT_NEAR(grid.depth(column, row), lake.depth_at(std::hypot(x, y)), 0.05);
    }
}

// The neighbour search counts points into buckets when the soundings cover their extent and sorts them when
// they are spread thin; a spike must be found either way, and nothing else taken for one.
TEST(SpikeTest, AnIsolatedSpikeIsFoundInDenseAndSpreadSoundings) {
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
    cluster(dense, 0.0, 0.0, 51);
    cluster(spread, 0.0, 0.0, 5);
    cluster(spread, 5000.0, 0.0, 5);
    cluster(spread, 0.0, 5000.0, 5);
    for (SoundingCloud* cloud : {&dense, &spread}) {
        const std::size_t count = cloud->size();
        cloud->depth[12] = 15.0;

        EXPECT_EQ(drop_spikes(*cloud, nullptr), 1u);
        EXPECT_EQ(cloud->size(), count - 1);
        EXPECT_EQ(std::count(cloud->depth.begin(), cloud->depth.end(), 15.0), 0);
    }
}

TEST(BottomMapTest, HopelessInputsGiveAClearMessageAndNoLines) {
    const LakeFrame frame;
    const auto point = [&](double x, double y, std::optional<double> depth) {
        return PointRecord::read("p", frame.lat_of(y), frame.lon_of(x), depth, std::nullopt,
                                 PointKind::trkpt);
    };
    std::vector<PointRecord> two_depths = {point(0, 0, 3.0), point(50, 0, 4.0), point(0, 50, std::nullopt),
                                           point(50, 50, 0.1)};
    const std::vector<PointRecord> far_apart = {point(0, 0, 3.0), point(200, 0, 4.0), point(0, 200, 5.0)};
    std::vector<PointRecord> straight_track, flat_bottom, one_place;
    for (int step = 0; step < 200; ++step) {
        straight_track.push_back(point(step * 5.0, step * 2.0, 2.0 + step * 0.02));
        flat_bottom.push_back(point((step % 20) * 5.0, (step / 20) * 5.0, 4.0));
        one_place.push_back(point(10.0, 10.0, 2.0 + step * 0.01));
    }
    const struct {
        const char* name;
        std::vector<PointRecord> points;
        SurfaceStatus status;
        const char* says;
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
    }
}

TEST(BottomMapTest, BadPointsStillGiveTheTrueBottom) {
    const BowlLake lake;
    BottomSettings settings = settings_with_cell(2.0);
    settings.interval_m = 1.0;

    // The same place measured twice: the surface takes the mean of the two depths.
    auto twice = lake.points();
    const std::size_t count = twice.size();
    for (std::size_t index = 0; index < count; ++index) {
        PointRecord again = twice[index];
        *again.depth += 0.4;
        twice.push_back(again);
    }
    SCOPED_TRACE("duplicates");
    expect_true_rings(lake, make_bottom_map(one_file(twice), settings), 0.2);

    // A bad fix near the equator and values that are no numbers.
    auto bad = lake.points();
    bad.insert(bad.begin() + 100, PointRecord::read("fix", 0.0, 0.0, 5.0, std::nullopt, PointKind::trkpt));
    bad.push_back(PointRecord::read("inf", 56.0, 37.5, infinity, std::nullopt, PointKind::trkpt));
    bad.push_back(PointRecord::read("inf", infinity, 37.5, 4.0, std::nullopt, PointKind::trkpt));
    bad.push_back(PointRecord::read("inf", 56.0, -infinity, 4.0, std::nullopt, PointKind::trkpt));
    bad.push_back(PointRecord::read("nan", 56.0, 37.5, std::nan(""), std::nullopt, PointKind::trkpt));
    const BottomMap map = make_bottom_map(one_file(bad), settings);
    SCOPED_TRACE("bad fix and infinities");
    expect_true_rings(lake, map);
    EXPECT_EQ(map.surface.counts.far, 1u);
    EXPECT_EQ(map.surface.counts.dropped, 3u);
    EXPECT_LE(map.surface.grid.columns, 602u);
    EXPECT_EQ(bottom_map_status_text(map), "Изобаты: " + std::to_string(map.isobaths.lines.size()) +
                                               " линий через 1 м; отброшено 3 точек; далеко от остальных: 1");
}

TEST(BottomMapTest, ALoneCurvedTrackIsNeverBridged) {
    const LakeFrame frame;
    std::vector<PointRecord> arc;
    for (int step = 0; step < 200; ++step) {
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
                EXPECT_NEAR(frame.distance_from_centre(centre.lon, centre.lat), 300.0, 1.0);
                ++filled;
            }
        }
    }
    EXPECT_GT(filled, 0u);
}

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
    EXPECT_GT(merged.surface.counts.merge_size_m, 2.0);
    for (double level : inner_levels(lake, merged.isobaths)) {
        const auto lines = lines_at(merged.isobaths, level);
        ASSERT_EQ(lines.size(), 1u) << level;
        EXPECT_LE(farthest_from_circle(*lines[0], lake.radius_of_depth(level), lake.frame),
                  merged.surface.counts.merge_size_m)
            << level;
    }

    // With the usual gap the squares stop at half of it, above the bound: no cell inside the tracks is left
    // blank and the rings stay whole.
    settings.largest_gap_m = 50.0;
    settings.max_surface_points = 100;
    const BottomMap bounded = make_bottom_map(one_file(points), settings);
    ASSERT_EQ(bounded.surface.status, SurfaceStatus::built);
    EXPECT_NEAR(bounded.surface.counts.merge_size_m, 50.0 / 2.0, 1e-9);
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

    const BottomMap cancelled = make_bottom_map(one_file(points), BottomSettings{}, &cancel);
    EXPECT_TRUE(cancelled.cancelled());
    EXPECT_EQ(cancelled.surface.status, SurfaceStatus::cancelled);

    // Cancelled inside GDAL's contour generator.
    const BottomSurface surface = build_bottom_surface(one_file(points), settings_with_cell(2.0));
    ASSERT_EQ(surface.status, SurfaceStatus::built);
    const IsobathSet isobaths = trace_isobaths(surface, 1.0, &cancel);
    EXPECT_TRUE(isobaths.cancelled);
    EXPECT_TRUE(isobaths.lines.empty());
}

TEST(BottomMapTest, SettingsThatMakeNoSenseAreRefused) {
    const BowlLake lake;
    const auto points = lake.points();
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
        with([](BottomSettings& s) { s.max_grid_side = 5000; }),
    };
    for (const BottomSettings& settings : cases) {
        const BottomMap map = make_bottom_map(one_file(points), settings);
        EXPECT_EQ(map.surface.status, SurfaceStatus::failed);
        EXPECT_FALSE(map.surface.message.empty());
        EXPECT_TRUE(map.isobaths.lines.empty());
    }

    // An interval that would give thousands of lines traces none and says why.
    const BottomSurface surface = build_bottom_surface(one_file(points), settings_with_cell(4.0));
    const IsobathSet tiny = trace_isobaths(surface, 0.001);
    EXPECT_TRUE(tiny.lines.empty());
    EXPECT_NE(tiny.message.find("возьмите интервал крупнее"), std::string::npos);
}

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
        if (range.max - range.min >= 2.5 && range.max - range.min <= 150.0) {
            EXPECT_GE(lines, 5u);
            EXPECT_LE(lines, 15u);
        }
    }
    EXPECT_EQ(isobath_levels(0.5, 3.0, 0.5), (std::vector<double>{1.0, 1.5, 2.0, 2.5}));
    EXPECT_EQ(isobath_levels(0.1, 1.0, 0.3), (std::vector<double>{0.3, 0.6, 0.9}));
}

TEST(IsobathLevelsTest, LabelsUseADecimalComma) {
    EXPECT_EQ(isobath_label(3.0), "3 м");
    EXPECT_EQ(isobath_label(2.5), "2,5 м");
    EXPECT_EQ(isobath_label(0.25), "0,25 м");
    EXPECT_EQ(isobath_label(3 * 0.3), "0,9 м");
    EXPECT_EQ(isobath_label(10.0), "10 м");
    EXPECT_EQ(isobath_label(-0.0), "0 м");
}

} // namespace
} // namespace orvenil
