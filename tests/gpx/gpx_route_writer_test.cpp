/*
 * Tests the way from a list of points to a route file in three stages: the document text, the
 * bytes written to disk, and the points read back from that file. The text is compared with a
 * golden file for a mixed route and with strings put together here for single points and empty
 * routes. The constants below hold the fixed parts of those strings, so a change of the output
 * format has to be made both in them and in the golden file. The golden route also serves the
 * read-back test.
 */
#include "gpx/gpx_route_writer.h"

#include "gpx/file_io.h"
#include "gpx/gpx_reader.h"
#include "support/golden_file.h"
#include "support/temp_dir.h"
#include "support/unwritable_targets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace orvenil {
namespace {

using orvenil::testing::expect_matches_golden;
using orvenil::testing::read_binary;

// The build has to define ORVENIL_TEST_DATA_DIR as a string; turning it into a path first lets /
// join the parts.
const std::filesystem::path golden_input =
    std::filesystem::path(ORVENIL_TEST_DATA_DIR) / "gpx" / "golden_route_points.gpx";

// Compared character by character, so the single quotes and the line feed at the end are part of
// the expected format.
const std::string declaration = "<?xml version='1.0' encoding='utf-8'?>\n";
const std::string gpx_start_tag =
    "<gpx version=\"1.1\" creator=\"Orvenil\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
    "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">";
// The same block is expected in read and typed-in points alike, as the last child of rtept.
const std::string extensions = "<extensions><gpxx:RoutePointExtension><gpxx:Subclass>"
                               "000000000000ffffffffffffffffffffffff"
                               "</gpxx:Subclass></gpxx:RoutePointExtension></extensions>";

// The golden route: read points of every kind, then the two typed-in points.
std::vector<PointRecord> golden_route() {
    std::vector<PointRecord> points = UniversalGPXParser::parse_gpx_file(golden_input);
    // One typed-in point carries both time and depth and the other neither, so the golden file
    // shows the optional elements present and absent.
    points.push_back(PointRecord::manual("Ручная", 55.75, 37.61, "2026-05-01T06:30:00Z", 5.0));
    points.push_back(PointRecord::manual("Без времени", 56.0, 38.0, "", std::nullopt));
    return points;
}

TEST(GPXRouteExporterTest, GoldenMixedRoute) {
    const std::vector<PointRecord> points = golden_route();
    // Four points come from the file and two are added. Checking the count first tells a change in
    // the reader from a change in the exporter.
    ASSERT_EQ(points.size(), 6u);
    expect_matches_golden(GPXRouteExporter(points, "MyRoute").document_text(),
                          "golden_route_points~route-gpx.gpx");
}

TEST(GPXRouteExporterTest, EmptyRouteIsWholeDocumentWithDefaultName) {
    // Leaving the name out gives "Route", whereas an explicit empty name stays empty and is
    // written as <name />. Without points the rte element still appears with its name.
    EXPECT_EQ(GPXRouteExporter({}).document_text(),
              declaration + gpx_start_tag +
                  "<metadata><name>Route</name></metadata><rte><name>Route</name></rte></gpx>");
    EXPECT_EQ(GPXRouteExporter({}, "").document_text(),
              declaration + gpx_start_tag + "<metadata><name /></metadata><rte><name /></rte></gpx>");
}

struct RoutePointCase {
    const char* what;
    PointRecord point;
    std::string rtept;
};

// A depth or time element appears only when there is something to write: an empty time gives none,
// but a depth of 0.0 does. The 12.0 passed to the first read point leaves no trace in the output.
// Double quotes stay as they are in element text, while &, < and > are escaped.
TEST(GPXRouteExporterTest, RoutePointElements) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const RoutePointCase cases[] = {
        {"read point without depth", PointRecord::read("P", 55.5, 37.25, std::nullopt, 12.0, PointKind::wpt),
         "<rtept lat=\"55.5\" lon=\"37.25\"><name>P</name>" + extensions + "</rtept>"},
        {"manual point with depth and time",
         PointRecord::manual("M", 60.0, -0.0, "2026-05-01T06:30:00Z", 5.0),
         "<rtept lat=\"60.0\" "
         "lon=\"-0.0\"><name>M</name><time>2026-05-01T06:30:00Z</time><depth>5.0</depth>" +
             extensions + "</rtept>"},
        {"emptied time", PointRecord::manual("M", 1e-05, 1e16, "", 0.0),
         "<rtept lat=\"1e-05\" lon=\"1e+16\"><name>M</name><depth>0.0</depth>" + extensions + "</rtept>"},
        {"escaped and empty names",
         PointRecord::read("A & B <x> \"q\"", 1, 2, std::nullopt, std::nullopt, PointKind::wpt),
         "<rtept lat=\"1.0\" lon=\"2.0\"><name>A &amp; B &lt;x&gt; \"q\"</name>" + extensions + "</rtept>"},
        {"empty name", PointRecord::read("", 1, 2, std::nullopt, std::nullopt, PointKind::trkpt),
         "<rtept lat=\"1.0\" lon=\"2.0\"><name />" + extensions + "</rtept>"},
        {"not-a-number and infinite values",
         PointRecord::read("N", nan, -inf, nan, std::nullopt, PointKind::trkpt),
         "<rtept lat=\"nan\" lon=\"-inf\"><name>N</name><depth>nan</depth>" + extensions + "</rtept>"},
        {"line feed in a name stays a line feed", PointRecord::manual("a\nb", 1, 2, "t\n", std::nullopt),
         "<rtept lat=\"1.0\" lon=\"2.0\"><name>a\nb</name><time>t\n</time>" + extensions + "</rtept>"},
    };
    for (const RoutePointCase& c : cases) {
        SCOPED_TRACE(c.what);
        // With one point per route the surrounding text is constant, so a mismatch lies in the
        // element of that case.
        EXPECT_EQ(GPXRouteExporter({c.point}, "R").document_text(),
                  declaration + gpx_start_tag + "<metadata><name>R</name></metadata><rte><name>R</name>" +
                      c.rtept + "</rte></gpx>");
    }
}

using GPXRouteExporterFileTest = orvenil::testing::TempDirTest;

TEST_F(GPXRouteExporterFileTest, FileIsDocumentWithPlatformLineBreaksAndReplacesOldFile) {
    const std::filesystem::path target = dir_ / "route.gpx";
    // The old file is far longer than the new document, so a leftover tail would show up in the
    // byte comparison.
    write_file_atomically(target, std::string(100000, 'x'));
    // The line feed in the name makes the line break conversion cover point text as well as the
    // break after the declaration.
    const GPXRouteExporter exporter({PointRecord::manual("a\nb", 55.5, 37.25, "", 5.0)}, "MyRoute");

    exporter.export_file(target);

    const std::string bytes = read_binary(target);
    EXPECT_EQ(bytes, to_platform_line_breaks(exporter.document_text()));
    // The last character of the declaration is cut off because its line break may differ by
    // platform. Searching with rfind from position 0 matches only at the very start of the file.
    EXPECT_EQ(bytes.rfind(declaration.substr(0, declaration.size() - 1), 0), 0u) << "no byte-order mark";
    EXPECT_EQ(bytes.back(), '>') << "no line break after the last end tag";
}

TEST_F(GPXRouteExporterFileTest, UnwritableTargetThrowsFileError) {
    const GPXRouteExporter exporter({PointRecord::manual("a", 1, 2, "", std::nullopt)});
    const orvenil::testing::UnwritableTargets targets(dir_ / "targets");
    for (const orvenil::testing::UnwritableTarget& target : targets.all()) {
        SCOPED_TRACE(target.what);
        EXPECT_THROW(exporter.export_file(target.path), FileError);
    }
    // Must come after the loop, since it checks what the failed exports left behind.
    targets.expect_untouched();
}

// The route file must come back through the program's own reader: names, positions and depths survive.
TEST_F(GPXRouteExporterFileTest, ReaderReadsRouteFileBack) {
    const std::filesystem::path target = dir_ / "route.gpx";
    const std::vector<PointRecord> route = golden_route();
    GPXRouteExporter(route, "MyRoute").export_file(target);

    const std::vector<PointRecord> back = UniversalGPXParser::parse_gpx_file(target);

    // The loop indexes both lists by the length of the route, so a difference in size has to stop
    // the test here.
    ASSERT_EQ(back.size(), route.size());
    for (std::size_t i = 0; i < route.size(); ++i) {
        SCOPED_TRACE(i);
        // The original kind is not kept: waypoints and track points come back as route points too.
        EXPECT_EQ(back[i].type, PointKind::rtept);
        // An empty name element reads back as the point's kind.
        EXPECT_EQ(back[i].name, route[i].name.empty() ? "rtept" : route[i].name);
        // Compared without tolerance: the digits in the file must lead back to the same double.
        EXPECT_EQ(back[i].lat, route[i].lat);
        EXPECT_EQ(back[i].lon, route[i].lon);
        ASSERT_EQ(back[i].depth.has_value(), route[i].depth.has_value());
        // A nan is unequal to itself, so two nan depths need their own check to count as a match.
        if (route[i].depth) {
            EXPECT_TRUE(*back[i].depth == *route[i].depth ||
                        (std::isnan(*back[i].depth) && std::isnan(*route[i].depth)));
        }
    }
}

} // namespace
} // namespace orvenil
