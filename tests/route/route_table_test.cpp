/*
 * Checks that a list of points becomes a CSV table and a GPX route on disk. The CSV columns are
 * the union of the points' fields, and a row leaves empty what its point lacks. The file tests
 * write into a temporary directory and compare the raw bytes with literal text, a golden file or
 * the output of GPXRouteExporter, so the byte order mark and line breaks count too.
 */
#include "route/core/route_table.h"

#include "gpx/file_io.h"
#include "gpx/gpx_reader.h"
#include "gpx/gpx_route_writer.h"
#include "support/golden_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace orvenil {
namespace {

using orvenil::testing::expect_matches_golden;
using orvenil::testing::read_binary;
using F = PointField;

// Expected once, at the very start of the CSV file; the row cases leave it out and the comparison
// adds it.
const std::string bom = "\xEF\xBB\xBF";

PointRecord read_point(std::string name = "R") {
    return PointRecord::read(std::move(name), 55.5, 37.25, 3.0, 14.0, PointKind::wpt);
}

PointRecord manual_point(std::string name = "M") {
    return PointRecord::manual(std::move(name), 60.0, 30.0, "2026-05-01T06:30:00Z", std::nullopt);
}

struct ColumnsCase {
    const char* what;
    std::vector<PointRecord> points;
    std::vector<PointField> columns;
};

// A point adds only the fields not yet listed, at the end. After a read point a manual one adds
// just time, so time comes last; with the manual point first, time stands before depth and the
// read point adds temperature and type.
TEST(RouteCsvColumnsTest, UnionInFirstAppearanceOrder) {
    const ColumnsCase cases[] = {
        {"read points only",
         {read_point(), read_point()},
         {F::name, F::lat, F::lon, F::depth, F::temperature, F::type}},
        {"read then manual",
         {read_point(), manual_point()},
         {F::name, F::lat, F::lon, F::depth, F::temperature, F::type, F::time}},
        {"manual first",
         {manual_point(), read_point(), manual_point()},
         {F::name, F::lat, F::lon, F::time, F::depth, F::temperature, F::type}},
        {"manual only", {manual_point()}, {F::name, F::lat, F::lon, F::time, F::depth}},
        {"no points", {}, {}},
    };
    for (const ColumnsCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(route_csv_columns(c.points), c.columns);
    }
}

class RouteTableTest : public orvenil::testing::TempDirTest {
protected:
    // The path is the same for each call within a test, so a later write has to replace the
    // earlier content.
    std::string csv_of(const std::vector<PointRecord>& points) {
        const std::filesystem::path out = dir_ / "route.csv";
        write_route_csv(points, out);
        return read_binary(out);
    }
};

TEST_F(RouteTableTest, GoldenReadAndManualPoints) {
    std::vector<PointRecord> points = UniversalGPXParser::parse_gpx_file(
        std::filesystem::path(ORVENIL_TEST_DATA_DIR) / "gpx" / "golden_route_points.gpx");
    ASSERT_EQ(points.size(), 4u);
    points.push_back(PointRecord::manual("Ручная", 55.75, 37.61, "2026-05-01T06:30:00Z", 5.0));
    points.push_back(PointRecord::manual("Без времени", 56.0, 38.0, "", std::nullopt));

    expect_matches_golden(csv_of(points), "golden_route_points~route-csv.csv");
}

struct RowCase {
    const char* what;
    std::vector<PointRecord> points;
    std::string csv;
};

TEST_F(RouteTableTest, Rows) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Rows end in CR LF, while a line feed inside a quoted field stays as it is. NaN becomes an
    // empty field, like a missing value. In the mixed table M ends in two empty fields, for the
    // temperature and type its shape lacks; R has one for the time it lacks and one for its
    // missing depth.
    const RowCase cases[] = {
        {"manual point without depth",
         {PointRecord::manual("Яма", 55.5, 37.25, "", std::nullopt)},
         "name,lat,lon,time,depth\r\nЯма,55.5,37.25,,\r\n"},
        {"shortest number text, not-a-number empty, infinities kept",
         {PointRecord::read("P", 60.0, 1e-05, nan, inf, PointKind::trkpt),
          PointRecord::read("Q", -0.0, 1e16, 0.0, -inf, PointKind::wpt)},
         "name,lat,lon,depth,temperature,type\r\nP,60.0,1e-05,,inf,trkpt\r\nQ,-0.0,1e+16,0.0,-inf,wpt\r\n"},
        {"fields a point lacks are empty, in either order",
         {PointRecord::manual("M", 1, 2, "t", 5.0),
          PointRecord::read("R", 3, 4, std::nullopt, 7.5, PointKind::rtept)},
         "name,lat,lon,time,depth,temperature,type\r\nM,1.0,2.0,t,5.0,,\r\nR,3.0,4.0,,,7.5,rtept\r\n"},
        {"text fields as is, quoted when needed",
         {PointRecord::manual("a,\"b\"", 1, 2, "2026-05-01 06:30", std::nullopt),
          PointRecord::manual("", 1, 2, "x\ny", std::nullopt)},
         "name,lat,lon,time,depth\r\n\"a,\"\"b\"\"\",1.0,2.0,2026-05-01 06:30,\r\n,1.0,2.0,\"x\ny\",\r\n"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(csv_of(c.points), bom + c.csv);
    }
}

TEST_F(RouteTableTest, FailedCsvWriteThrows) {
    const std::vector<PointRecord> points = {read_point()};
    // The parent directory does not exist, and the writer must report that instead of creating it.
    EXPECT_THROW(write_route_csv(points, dir_ / "missing" / "route.csv"), FileError);
}

TEST_F(RouteTableTest, GpxIsMyRouteInRouteOrder) {
    const std::vector<PointRecord> points = {manual_point("first"), read_point("second"),
                                             manual_point("third")};
    const std::filesystem::path out = dir_ / "route.gpx";

    write_route_gpx(points, out);

    const std::string bytes = read_binary(out);
    // The file holds the exporter's text after line break conversion, so the expected text has to
    // go through the same conversion.
    EXPECT_EQ(bytes, to_platform_line_breaks(GPXRouteExporter(points, "MyRoute").document_text()));
    EXPECT_NE(bytes.find("<metadata><name>MyRoute</name></metadata><rte><name>MyRoute</name>"),
              std::string::npos);
    const auto first = bytes.find("<name>first</name>");
    const auto second = bytes.find("<name>second</name>");
    const auto third = bytes.find("<name>third</name>");
    // One check is enough: npos is the largest value, so if first or second were missing, one of
    // the comparisons below would fail against a third that was found.
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
}

TEST_F(RouteTableTest, FailedGpxWriteThrows) {
    const std::vector<PointRecord> points = {read_point()};
    EXPECT_THROW(write_route_gpx(points, dir_ / "missing" / "route.gpx"), FileError);
}

} // namespace
} // namespace orvenil
