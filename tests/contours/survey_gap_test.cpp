// The survey's own largest gap, the narrow water along a bank and the rings too small to be more than noise.

#include "contours/bottom_map.h"
#include "contours/bowl_lake.h"
#include "sonar_gpx_generation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace orvenil {
namespace {

using bench::GeneratedFrame;
using bench::RiverBottom;
using testing::BowlLake;
using testing::one_file;

// Turns generated fixes into the track points a parsed file would give. PointRecord::read takes
// the latitude before the longitude, the reverse of GeoPoint's order in this test.
std::vector<PointRecord> records_of(const std::vector<bench::SonarFix>& fixes) {
    std::vector<PointRecord> points;
    for (const bench::SonarFix& fix : fixes) {
        points.push_back(PointRecord::read("p", fix.lat, fix.lon, fix.depth, std::nullopt, PointKind::trkpt));
    }
    return points;
}

bool painted_at(const DepthGrid& grid, double lon, double lat) {
    const double column = (lon - grid.west) / (grid.east - grid.west) * static_cast<double>(grid.columns);
    const double row = (lat - grid.south) / (grid.north - grid.south) * static_cast<double>(grid.rows);
    return column >= 0.0 && row >= 0.0 && column < static_cast<double>(grid.columns) &&
           row < static_cast<double>(grid.rows) &&
           !std::isnan(grid.depth(static_cast<std::size_t>(column), static_cast<std::size_t>(row)));
}

// The share of spots on a lattice of `step` metres where `where` holds that the surface paints.
double painted_share(const DepthGrid& grid, double step, double reach,
                     const std::function<bool(double, double)>& where,
                     const std::function<GeoPoint(double, double)>& to_degrees) {
    // The lattice covers the square from -reach to reach in both directions, and `where` picks the
    // spots that count. The share is taken over those spots and not over the whole square.
    std::size_t spots = 0, painted = 0;
    for (double y = -reach; y <= reach; y += step) {
        for (double x = -reach; x <= reach; x += step) {
            if (where(x, y)) {
                ++spots;
                const GeoPoint place = to_degrees(x, y);
                painted += painted_at(grid, place.lon, place.lat) ? 1 : 0;
            }
        }
    }
    // A share of a handful of spots would prove little, and an empty selection returns 0.0, which
    // a test expecting a blank area would accept. This check makes such a selection fail.
    EXPECT_GT(spots, 100u);
    return spots > 0 ? static_cast<double>(painted) / static_cast<double>(spots) : 0.0;
}

TEST(SurveyGapTest, TheGeneratedLakeIsPaintedBetweenItsWanderingTracks) {
    bench::SonarGpxOptions ten_megabytes;
    // The requested file size sets the number of fixes through lake_track_fix_count, and with it
    // how densely the lake is covered.
    ten_megabytes.size_bytes = 10'000'000;
    const auto points = records_of(bench::generate_lake_track(bench::lake_track_fix_count(ten_megabytes)));

    const BottomSurface surface = build_bottom_surface(one_file(points), BottomSettings{});

    ASSERT_EQ(surface.status, SurfaceStatus::built) << surface.message;
    EXPECT_GT(surface.largest_gap_m, 50.0) << "the former fixed gap left most of this lake blank";
    // Stops at 90 % of the radius, so the rim by the shore doesn't weigh on the share.
    const double inside = 0.9 * bench::generated_lake_radius_m;
    const double share = painted_share(
        surface.grid, 25.0, inside, [&](double x, double y) { return std::hypot(x, y) <= inside; },
        [](double x, double y) {
            return GeoPoint{GeneratedFrame::lon_of(x), GeneratedFrame::lat_of(y)};
        });
    EXPECT_GE(share, 0.9);
}

TEST(SurveyGapTest, ABayTheBoatNeverEnteredStaysBlank) {
    const BowlLake lake;
    // Tracks every 20 m; the three at y = -10, 10 and 30 stop at x = 150, leaving an 80 m wide bay to the
    // east shore: four spacings.
    const auto points = lake.points();
    std::vector<PointRecord> surveyed;
    for (const PointRecord& point : points) {
        const double x = lake.frame.x_of(point.lon), y = lake.frame.y_of(point.lat);
        // Cuts the tracks at y = -10, 10 and 30 east of x = 150. The nearest whole tracks are then
        // y = -30 and y = 50, which gives the 80 m opening.
        if (!(x > 150.0 && y > -20.0 && y < 40.0)) {
            surveyed.push_back(point);
        }
    }
    const auto to_degrees = [&](double x, double y) {
        return GeoPoint{lake.frame.lon_of(x), lake.frame.lat_of(y)};
    };

    const BottomSurface surface = build_bottom_surface(one_file(surveyed), BottomSettings{});

    ASSERT_EQ(surface.status, SurfaceStatus::built) << surface.message;
    // The gap must stay below the bay's 80 m, or the surface would bridge it, and above 20 *
    // sqrt(2) = 28.3 m, the diagonal between neighbouring tracks.
    EXPECT_LT(surface.largest_gap_m, 80.0);
    EXPECT_GT(surface.largest_gap_m, 20.0 * std::sqrt(2.0))
        << "a lattice of tracks is bridged diagonally too";
    // Samples the middle of the bay, more than 30 m from the tracks on either side and 50 m from
    // the cut ends. At a 5 m step that is 59 columns by 3 rows, 177 spots, enough for the check in
    // painted_share. An exact 0.0 is fair, as it means that no spot was painted.
    EXPECT_EQ(painted_share(
                  surface.grid, 5.0, 600.0,
                  [](double x, double y) { return x > 200.0 && x < 500.0 && y > 0.0 && y < 20.0; },
                  to_degrees),
              0.0);
    // The rest of the lake must be painted without a hole. The condition starts 10 m beyond the
    // tracks that border the bay, so the edge of the blank area can't spoil the count.
    EXPECT_EQ(painted_share(
                  surface.grid, 5.0, 600.0,
                  [&](double x, double y) {
                      return std::hypot(x, y) < 0.9 * lake.radius_m && (y < -40.0 || y > 60.0);
                  },
                  to_degrees),
              1.0);
}

TEST(SurveyGapTest, ARiverKeepsTheWaterBetweenItsZigZagAndTheBanks) {
    const auto points = records_of(bench::generate_river_survey());

    const BottomSurface surface = build_bottom_surface(one_file(points, "river.gpx"), BottomSettings{});

    ASSERT_EQ(surface.status, SurfaceStatus::built) << surface.message;
    // The band 10 m off each bank, where the boat touches the bank only every 80 m (the wedges between its
    // legs are 70 m wide there), and land 10 m beyond the banks; not before the boat's first touch of a bank.
    std::size_t band = 0, band_painted = 0, land = 0, land_painted = 0;
    // Walks along the river and leaves out 50 m at each end. The 7 m step doesn't divide the 80 m
    // between touches of a bank, so the spots fall at varying places within the zigzag.
    for (double along = -RiverBottom::length_m / 2.0 + 50.0; along < RiverBottom::length_m / 2.0 - 50.0;
         along += 7.0) {
        // Two offsets lie in the water, 40 m from the middle, and two on land, 60 m from it. The
        // comparison with half_width_m picks which pair of counters a spot goes to.
        for (const double offset : {-40.0, 40.0, -60.0, 60.0}) {
            double x = 0.0, y = 0.0;
            RiverBottom::place(along, offset, x, y);
            const bool painted =
                painted_at(surface.grid, GeneratedFrame::lon_of(x), GeneratedFrame::lat_of(y));
            (std::abs(offset) < RiverBottom::half_width_m ? band : land)++;
            (std::abs(offset) < RiverBottom::half_width_m ? band_painted : land_painted) += painted ? 1 : 0;
        }
    }
    // A few blank spots in the band are tolerated, up to 3 %, but none of the land may be painted.
    EXPECT_GE(static_cast<double>(band_painted), 0.97 * static_cast<double>(band));
    EXPECT_EQ(land_painted, 0u);
    EXPECT_LE(surface.grid.cell_size_m, 2.0) << "the cell follows the water, not the river's 3 km extent";
}

TEST(SurveyGapTest, RingsNarrowerThanTheTracksAreLeftOut) {
    // A flat 5 m floor with a wide hump and a small one that only the track through its top saw.
    const testing::LakeFrame frame;
    const auto depth_at = [](double x, double y) {
        // A Gaussian bump 1.5 m high at its centre, with sigma as its width. It is subtracted from
        // the floor, so both tops rise to 3.5 m of depth.
        const auto hump = [&](double cx, double cy, double sigma) {
            return 1.5 * std::exp(-((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (2.0 * sigma * sigma));
        };
        return 5.0 - hump(120.0, 0.0, 50.0) - hump(-150.0, 0.0, 3.0);
    };
    std::vector<PointRecord> points;
    // Tracks run 20 m apart with a fix every 5 m, and both humps are centred on the track at y =
    // 0. The small one with sigma 3 m lifts the fix at its top by 1.5 m and the next ones along
    // the track by about 0.37 m, while at y = 20 nothing measurable is left of it.
    for (double y = -160.0; y <= 160.0; y += 20.0) {
        for (double x = -300.0; x <= 300.0; x += 5.0) {
            points.push_back(PointRecord::read("p", frame.lat_of(y), frame.lon_of(x), depth_at(x, y),
                                               std::nullopt, PointKind::trkpt));
        }
    }
    BottomSettings settings;
    // With this interval the levels 4 and 4.5 m cut both humps. Around the wide one the rings have
    // radii of about 45 and 74 m; around the small one they would be about 2.7 and 4.4 m, far
    // narrower than the track spacing.
    settings.interval_m = 0.5;

    const BottomMap map = make_bottom_map(one_file(points), settings);

    ASSERT_EQ(map.surface.status, SurfaceStatus::built) << map.surface.message;
    const DepthGrid& grid = map.surface.grid;
    // Asserted before the cell is read by index, because the depth lookup below has no range or
    // NaN check of its own.
    ASSERT_TRUE(painted_at(grid, frame.lon_of(-150.0), frame.lat_of(0.0)));
    const std::size_t column = static_cast<std::size_t>((-150.0 - grid.west_m) / grid.cell_size_m);
    const std::size_t row = static_cast<std::size_t>((0.0 - grid.south_m) / grid.cell_size_m);
    // Shows that the small hump survived gridding. Its missing rings must then come from the
    // choice of lines and not from a surface that smoothed it away.
    EXPECT_LT(grid.depth(column, row), 4.0) << "the small hump is in the surface";
    std::size_t rings = 0;
    for (const Isobath& line : map.isobaths.lines) {
        EXPECT_TRUE(line.closed());
        for (const GeoPoint& point : line.points) {
            // The small hump lies 270 m from the wide one's centre, so a ring around it can't pass
            // the 150 m limit, while the expected rings stay well inside.
            ASSERT_LT(std::hypot(frame.x_of(point.lon) - 120.0, frame.y_of(point.lat)), 150.0)
                << "a line around the small hump at " << line.depth_m << " m";
        }
        ++rings;
    }
    EXPECT_EQ(rings, 2u) << "4 and 4.5 m around the wide hump";
}

} // namespace
} // namespace orvenil
