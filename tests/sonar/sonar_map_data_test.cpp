/*
 * Pins down how a table of sonar points becomes the arrays a map is drawn from, and how values and
 * coordinates become ranges. Rows are filtered by the chosen column and land in parallel arrays,
 * together with the colour scale of the values kept. That scale is then what a value is placed on
 * to get one of 256 colours, while the axes get their own range with a margin. Much of the input
 * is extreme on purpose: not-a-number, infinities, single values and spans whose width overflows a
 * double.
 */
#include "sonar/core/sonar_map_data.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace orvenil {
namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Latitude comes before longitude here; swapped arguments would still compile.
PointRecord point(double lat, double lon, std::optional<double> depth, std::optional<double> temperature) {
    return PointRecord::read("P", lat, lon, depth, temperature, PointKind::trkpt);
}

// Two files: rows with both values, with one, with none, and with values or positions that are no numbers.
SonarTable mixed_table() {
    return SonarTable{{
        SonarFileTable{"a.gpx",
                       {point(56.0, 37.0, 4.0, 12.0), point(56.1, 37.1, std::nullopt, 13.0),
                        point(56.2, 37.2, 5.0, std::nullopt), point(56.3, 37.3, nan, nan),
                        point(nan, 37.4, 6.0, 14.0)}},
        SonarFileTable{
            "b.gpx",
            {point(56.5, inf, 7.0, 15.0), point(56.6, 37.6, inf, -inf), point(56.7, 37.7, 8.0, 16.0)}},
    }};
}

TEST(SonarMapData, TakesTheRowsWithAFiniteValueOfTheChosenColumnInTableOrder) {
    // From a.gpx the third and fourth rows drop out for lack of a finite temperature and the fifth
    // for its latitude; from b.gpx the first goes for its longitude and the second for -inf. That
    // leaves 12, 13 and 16.
    const SonarMapData temperature = sonar_map_data(mixed_table(), SonarMapValue::temperature);
    EXPECT_EQ(temperature.value_kind, SonarMapValue::temperature);
    EXPECT_EQ(temperature.longitude, (std::vector<double>{37.0, 37.1, 37.7}));
    EXPECT_EQ(temperature.latitude, (std::vector<double>{56.0, 56.1, 56.7}));
    EXPECT_EQ(temperature.value, (std::vector<double>{12.0, 13.0, 16.0}));
    // Each entry is an index into source_files, in step with the coordinates and values.
    EXPECT_EQ(temperature.source, (std::vector<std::uint32_t>{0, 0, 1}));
    EXPECT_EQ(temperature.source_files, (std::vector<std::string>{"a.gpx", "b.gpx"}));
    EXPECT_EQ(temperature.scale, (ValueRange{12.0, 16.0}));

    // The same table keeps other rows for depth: 37.2 has a depth but no temperature, 37.1 the
    // reverse.
    const SonarMapData depth = sonar_map_data(mixed_table(), SonarMapValue::depth);
    EXPECT_EQ(depth.longitude, (std::vector<double>{37.0, 37.2, 37.7}));
    EXPECT_EQ(depth.value, (std::vector<double>{4.0, 5.0, 8.0}));
    EXPECT_EQ(depth.source, (std::vector<std::uint32_t>{0, 0, 1}));
    EXPECT_EQ(depth.scale, (ValueRange{4.0, 8.0}));
}

TEST(SonarMapData, ATableWithoutValuesOfTheColumnGivesNothingToDraw) {
    const SonarTable depths_only{
        {SonarFileTable{"d.gpx", {point(56, 37, 3.0, std::nullopt), point(56, 37, 4.0, nan)}}}};
    EXPECT_TRUE(sonar_map_data(depths_only, SonarMapValue::temperature).empty());
    // Both points lie at the same position and both stay: equal positions are not merged.
    EXPECT_EQ(sonar_map_data(depths_only, SonarMapValue::depth).size(), 2u);
    EXPECT_TRUE(sonar_map_data(SonarTable{}, SonarMapValue::depth).empty());
}

// A lake on both sides of the antimeridian is one lake on the map, not two halves at the ends of the world;
// longitudes elsewhere stay as the file gives them, however far apart.
TEST(SonarMapData, DrawsASurveyAcrossTheAntimeridianInOnePiece) {
    struct Case {
        std::vector<double> longitudes;
        std::vector<double> drawn;
    };
    // The drawn longitudes stay on the side of the first point: after 179.998, -179.999 becomes
    // -179.999 + 360 = 180.001; after -179.999, 179.999 becomes 179.999 - 360 = -180.001. In the
    // last case 37 and -120 are 157 degrees apart, less than half the globe, and nothing moves.
    const std::vector<Case> cases = {
        {{179.998, -179.999, 179.999, -179.998}, {179.998, 180.001, 179.999, 180.002}},
        {{-179.999, -179.998, 179.999}, {-179.999, -179.998, -180.001}},
        {{37.0, 37.1, -120.0}, {37.0, 37.1, -120.0}},
    };
    for (const Case& test : cases) {
        std::vector<PointRecord> points;
        for (double lon : test.longitudes) {
            points.push_back(point(-17.0, lon, 3.0, std::nullopt));
        }
        const SonarMapData data =
            sonar_map_data(SonarTable{{SonarFileTable{"a.gpx", points}}}, SonarMapValue::depth);
        // The loop below indexes both lists by the same number, so a difference in size has to end
        // the test first.
        ASSERT_EQ(data.longitude.size(), test.drawn.size());
        for (std::size_t index = 0; index < test.drawn.size(); ++index) {
            // Moving a longitude by 360 rounds it, hence a tolerance instead of equality.
            EXPECT_NEAR(data.longitude[index], test.drawn[index], 1e-9) << test.longitudes[index];
        }
    }
}

TEST(ColourScale, RunsFromTheSmallestToTheLargestAndWidensASingleValueByATenth) {
    // The tenth is taken of the value's magnitude, so -5 gives -5.5 to -4.5 with the ends still in
    // order. Where that share is zero or vanishingly small, the ends are -0.1 and 0.1. Two values
    // one rounding step apart count as one: each end near 10 moves out by 1. The widest span is
    // kept although its width, 2e308, overflows to infinity.
    const struct {
        const char* what;
        std::vector<double> values;
        ValueRange scale;
    } cases[] = {
        {"several values", {3.0, 1.0, 2.0}, {1.0, 3.0}},
        {"one value", {5.0}, {4.5, 5.5}},
        {"the same value twice", {-5.0, -5.0}, {-5.5, -4.5}},
        {"zero", {0.0, 0.0}, {-0.1, 0.1}},
        {"negative zero", {-0.0}, {-0.1, 0.1}},
        {"no values", {}, {-0.1, 0.1}},
        {"values too close to tell apart", {10.0, 10.000000000000002}, {9.0, 11.000000000000002}},
        {"values too small to widen by a share", {1e-300, 2e-300}, {-0.1, 0.1}},
        {"the widest finite span", {-1e308, 1e308}, {-1e308, 1e308}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ValueRange scale = colour_scale_range(c.values);
        EXPECT_DOUBLE_EQ(scale.lower, c.scale.lower);
        EXPECT_DOUBLE_EQ(scale.upper, c.scale.upper);
    }
}

TEST(ColourScale, CutsTheScaleInto256EqualStepsWithTheEndsInTheEndColours) {
    // On this scale a step is exactly one unit wide, so the colour is the value rounded down:
    // 255.999 gives 255. The upper end would give 256 and has to be held at 255. Values far
    // outside must be bounded before they become an int, since C++ leaves converting 1e300 or an
    // infinity to int undefined.
    const ValueRange scale{0.0, 256.0};
    const struct {
        double value;
        int index;
    } cases[] = {{0.0, 0},     {0.999, 0}, {1.0, 1},     {128.0, 128}, {255.999, 255},
                 {256.0, 255}, {-1.0, 0},  {1e300, 255}, {-inf, 0},    {inf, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(colour_index(c.value, scale), c.index);
    }
    // A single value sits in the middle of its widened scale.
    EXPECT_EQ(colour_index(5.0, colour_scale_range(std::vector<double>{5.0})), 128);
    // The scale is -0.1 to 0.1, so zero lies at 0.1 / 0.2 = 0.5 of it, and 0.5 * 256 = 128.
    EXPECT_EQ(colour_index(0.0, colour_scale_range(std::vector<double>{0.0})), 128);
    // A span wider than the largest double still places values.
    const ValueRange widest{-1e308, 1e308};
    EXPECT_EQ(colour_index(-1e308, widest), 0);
    // Dividing by the plain width, which overflows to infinity, would put this value at 0 instead
    // of the middle.
    EXPECT_EQ(colour_index(0.0, widest), 128);
    EXPECT_EQ(colour_index(1e308, widest), 255);
}

TEST(AxisView, AddsFivePercentOnEachSideAndNeverCollapses) {
    // For 1 to 3 the margin is 0.05 * 2 = 0.1. A single coordinate is first widened by 5% of
    // itself and then gets the margin: 37.5 ± 1.875 spans 3.75, whose 5% is 0.1875, giving 35.4375
    // to 39.5625. Zero becomes ±0.05 and then ±0.055. At ±1.7e308 a margin would pass the largest
    // double, so the ends stay.
    const struct {
        const char* what;
        std::vector<double> coordinates;
        ValueRange view;
    } cases[] = {
        {"a span", {3.0, 1.0}, {0.9, 3.1}},
        {"one coordinate", {37.5}, {35.4375, 39.5625}},
        {"zero", {0.0}, {-0.055, 0.055}},
        {"the widest finite span keeps its ends", {-1.7e308, 1.7e308}, {-1.7e308, 1.7e308}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ValueRange view = axis_view_range(c.coordinates);
        EXPECT_DOUBLE_EQ(view.lower, c.view.lower);
        EXPECT_DOUBLE_EQ(view.upper, c.view.upper);
    }
}

} // namespace
} // namespace orvenil
