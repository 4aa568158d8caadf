/*
 * Follows a GPX file on its way to a GPS unit. The converter's protocol listing is parsed into a
 * UnitProfile and the GPX text into an UploadSource; make_route_copy or make_waypoint_copy joins
 * the two into a UnitCopy with names the unit can hold and a list of changes to tell the user;
 * unit_copy_gpx writes that copy as GPX 1.1. Steps that can refuse return an empty optional and
 * put the reason in `failure`.
 */
#include "device/core/unit_copy.h"
#include "device/core/unit_copy_writer.h"
#include "device/core/unit_profile.h"
#include "device/core/upload_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace orvenil {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The real converter's `protocols` output for the GPSMAP 76S class it was measured against.
const char* const protocols_291 = "Supported protocols and data types\n"
                                  "==================================\n"
                                  "\n"
                                  "Link Protocol 1\n"
                                  "---------------\n"
                                  "L001\n"
                                  "\n"
                                  "Device Command Protocol 1\n"
                                  "-------------------------\n"
                                  "A010\n"
                                  "\n"
                                  "Waypoint Transfer Protocol\n"
                                  "--------------------------\n"
                                  "A100: D108\n"
                                  "\n"
                                  "Route Transfer Protocol\n"
                                  "-----------------------\n"
                                  "A201: D202, D108, D210\n"
                                  "\n"
                                  "Track Log Transfer Protocol\n"
                                  "---------------------------\n"
                                  "A301: D310, D301\n"
                                  "\n";

// Builds a two-line protocol listing and lets read_unit_protocols parse it, so these profiles pass
// through the real parser. `routes` is given without its leading A: "201: D202, D108, D210"
// becomes "A201: D202, D108, D210". The product id is set afterwards because the listing does not
// carry it; read_product_id takes it from another answer.
UnitProfile unit(const char* waypoints, const char* routes, int product_id) {
    UnitProfile profile = read_unit_protocols(std::string("A100: ") + waypoints + "\nA" + routes + "\n");
    profile.product_id = product_id;
    return profile;
}

// EXPECT_TRUE records a failure but does not stop the test, so an unreadable GPX yields an empty
// source here instead of dereferencing an empty optional.
UploadSource source_of(const std::string& gpx) {
    std::string failure;
    std::optional<UploadSource> source = read_upload_source(gpx, failure);
    EXPECT_TRUE(source) << failure;
    return source.value_or(UploadSource{});
}

// One route of `count` points named P1, P2 and so on. The number is appended to "55.", so
// latitudes stay below 56 for any count, but P1 and P10 share a place (55.1 and 55.10) and differ
// by name alone.
std::string route_of(int count) {
    std::string gpx = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><rte><name>Длинный путь</name>";
    for (int i = 1; i <= count; ++i) {
        gpx += "<rtept lat=\"55." + std::to_string(i) + "\" lon=\"37\"><name>P" + std::to_string(i) +
               "</name></rtept>";
    }
    return gpx + "</rte></gpx>";
}

TEST(UnitProfile, IsReadFromTheConvertersAnswers) {
    const UnitProfile profile = read_unit_protocols(protocols_291);
    ASSERT_TRUE(profile.waypoints && profile.routes);
    EXPECT_EQ(*profile.waypoints, (UnitProtocol{"A100", {"D108"}}));
    EXPECT_EQ(*profile.routes, (UnitProtocol{"A201", {"D202", "D108", "D210"}}));
    // The first datatype of the route line describes the route header and the second its points:
    // D202 gives 202, D108 gives 108.
    EXPECT_EQ(profile.route_header_datatype(), 202);
    EXPECT_EQ(profile.route_point_datatype(), 108);
    EXPECT_EQ(read_product_id("Product information\n===================\nProduct ID: 291\nSoftware version: "
                              "3.70\nProduct description: GPSMAP 76S Software Version 3.70\n"),
              291);
    // A product line without a number must give no id, not 0, which could be taken for a model.
    EXPECT_EQ(read_product_id("Product ID: none\n"), std::nullopt);
    // A heading without a protocol line under it does not count as route support.
    EXPECT_FALSE(read_unit_protocols("Route Transfer Protocol\n-----\n").routes);
    // The carriage return of a CRLF line must not stick to the last datatype, or "D100\r" would
    // match nothing.
    EXPECT_EQ(read_unit_protocols("A200: D201, D100\r\n").routes, (UnitProtocol{"A200", {"D201", "D100"}}));
}

TEST(UploadSource, TakesRoutesWaypointsNamesAndCoordinates) {
    const UploadSource source = source_of(
        "<?xml version=\"1.0\"?><gpx xmlns=\"http://www.topografix.com/GPX/1/0\">"
        "<wpt lat=\"55,75\" lon=\"37.6\"><ele>12,5</ele><name> Яма </name><cmt>1</cmt><sym>Fish</sym></wpt>"
        "<rte><name>Путь</name><rtept lat=\"1\" lon=\"2\"/><rtept lat=\"-3\" lon=\"4\"><name>  </name>"
        "<desc>x</desc></rtept></rte><trk><trkseg><trkpt lat=\"9\" lon=\"9\"/></trkseg></trk></gpx>");
    // Decimal commas are read as points (55,75 is 55.75 and 12,5 is 12.5) and the blanks around
    // the name are dropped.
    EXPECT_THAT(source.waypoints, ElementsAre(UploadPoint{"Яма", 55.75, 37.6, 12.5}));
    // A point without a name element and one whose name is only blanks both come out as nameless,
    // so that later naming treats them alike. The track point at 9, 9 appears in neither list.
    EXPECT_THAT(source.routes, ElementsAre(UploadRoute{
                                   "Путь", {{std::nullopt, 1, 2, std::nullopt}, {std::nullopt, -3, 4, {}}}}));
    // Counts what the source does not carry over: cmt and sym of the waypoint make 2, desc of the
    // second route point makes 1. Name and ele are kept and so are not counted.
    EXPECT_EQ(source.other_waypoint_data, 2u);
    EXPECT_EQ(source.other_route_point_data, 1u);
}

TEST(UploadSource, RefusesBrokenFilesAndPointsWithoutPlace) {
    // In order: a tag left open, a latitude that is no number, a latitude beyond 90, a missing
    // latitude, and empty text. One bad point refuses the whole file.
    for (const char* gpx : {"<gpx><rte><rtept lat=\"1\" lon=\"2\"></rte>",
                            "<gpx><rte><rtept lat=\"north\" lon=\"2\"/></rte></gpx>",
                            "<gpx><wpt lat=\"91\" lon=\"2\"/></gpx>", "<gpx><wpt lon=\"2\"/></gpx>", ""}) {
        SCOPED_TRACE(gpx);
        std::string failure;
        EXPECT_FALSE(read_upload_source(gpx, failure));
        EXPECT_FALSE(failure.empty());
    }
}

TEST(UnitCopy, ARouteLongerThanTheUnitTakesIsSplitInOrder) {
    std::string failure;
    // 75 points at 30 per route make 30 + 30 + 15, so the second part starts at P31 and the third
    // ends at P75.
    const std::optional<UnitCopy> copy =
        make_route_copy(source_of(route_of(75)), unit("D108", "201: D202, D108, D210", 291), failure);
    ASSERT_TRUE(copy) << failure;
    ASSERT_EQ(copy->routes.size(), 3u);
    EXPECT_EQ(copy->routes[0].name, "DLINNYY 1");
    EXPECT_EQ(copy->routes[2].name, "DLINNYY 3");
    EXPECT_EQ(copy->routes[0].points.size(), 30u);
    EXPECT_EQ(copy->routes[1].points.size(), 30u);
    EXPECT_EQ(copy->routes[2].points.size(), 15u);
    EXPECT_EQ(copy->routes[1].points.front().name, "P31");
    EXPECT_EQ(copy->routes[2].points.back().name, "P75");
    // The split is reported once, with the new names inside the message. The points add no lines,
    // since P1 to P75 fit the unit unaltered.
    EXPECT_THAT(copy->changes,
                ElementsAre("маршрут «Длинный путь»: маршрут разбит на 3 (DLINNYY 1, DLINNYY 2, DLINNYY 3)"));

    // Exactly 30 points still fit in one route, so only the name changes: "DLINNYY PUT" has 11
    // characters and is cut to 10.
    const std::optional<UnitCopy> whole =
        make_route_copy(source_of(route_of(30)), unit("D108", "201: D202, D108, D210", 291), failure);
    ASSERT_TRUE(whole);
    EXPECT_THAT(whole->changes, ElementsAre("маршрут «Длинный путь» → «DLINNYY PU»"));
}

TEST(UnitCopy, AUnitThatNumbersEveryRoute0TakesOneRoute) {
    // D201 is the route header that makes the difference here; the D202 units in the other tests
    // do keep route names.
    const UnitProfile d103 = unit("D103", "201: D201, D103, D210", 111);
    std::string failure;
    const std::optional<UnitCopy> one = make_route_copy(source_of(route_of(3)), d103, failure);
    ASSERT_TRUE(one) << failure;
    // D103 names have a fixed width of 6, so the copy asks for padding to that length.
    EXPECT_EQ(one->padded_length, 6);
    EXPECT_THAT(one->changes,
                ElementsAre(HasSubstr("прибор не хранит названий маршрутов (D201, D103, D210)")));

    // 31 points would need 30 + 1, which is two routes. The upload is refused as a whole instead
    // of sending the first part alone.
    EXPECT_FALSE(make_route_copy(source_of(route_of(31)), d103, failure));
    EXPECT_THAT(failure, HasSubstr("один маршрут не длиннее 30 точек, а для него вышло маршрутов: 2"));

    // A route without a name loses none: nothing to tell, so the copy goes without asking.
    const std::optional<UnitCopy> unnamed = make_route_copy(
        source_of("<gpx><rte><rtept lat=\"1\" lon=\"2\"><name>A</name></rtept></rte></gpx>"), d103, failure);
    ASSERT_TRUE(unnamed) << failure;
    EXPECT_THAT(unnamed->changes, IsEmpty());
}

TEST(UnitCopy, RoutesThatCannotGoAreRefused) {
    std::string failure;
    const UnitProfile d108 = unit("D108", "201: D202, D108, D210", 291);
    EXPECT_FALSE(make_route_copy(source_of("<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>"), d108, failure));
    EXPECT_EQ(failure, "в файле нет маршрутов (rte)");
    // Both routes exist but are empty, which gets a message of its own, apart from a file with no
    // rte at all.
    EXPECT_FALSE(make_route_copy(source_of("<gpx><rte><name>A</name></rte><rte/></gpx>"), d108, failure));
    EXPECT_EQ(failure, "в маршрутах файла нет ни одной точки (rtept)");
    // The refusal functions return the reason as text, and an empty string means that the unit can
    // take the upload. A200 is refused, while A201 passes on the next line.
    EXPECT_THAT(route_upload_refusal(unit("D100", "200: D201, D100", 45)), HasSubstr("A200"));
    EXPECT_EQ(route_upload_refusal(d108), "");
    // A listing that lacks the protocol line for one kind of data refuses that kind: no route line
    // here, no waypoint line below.
    EXPECT_FALSE(route_upload_refusal(read_unit_protocols("A100: D108\n")).empty());
    EXPECT_FALSE(waypoint_upload_refusal(read_unit_protocols("A201: D202, D108, D210\n")).empty());
    // Route points do not stand in for waypoints, even on a unit that accepts both.
    EXPECT_FALSE(
        make_waypoint_copy(source_of("<gpx><rte><rtept lat=\"1\" lon=\"2\"/></rte></gpx>"), d108, failure));
    EXPECT_EQ(failure, "в файле нет точек (wpt)");
}

TEST(UnitCopyWriter, WritesGpx11ForTheUnit) {
    std::string failure;
    const UploadSource source = source_of(
        "<gpx><wpt lat=\"55.75\" lon=\"37.6\"><ele>3</ele><name>Яма &amp; коряга</name></wpt>"
        "<rte><name>Путь</name><rtept lat=\"1e-05\" lon=\"-2\"><ele>7</ele><name>Галс</name></rtept>"
        "<rtept lat=\"1\" lon=\"2\"/></rte></gpx>");
    const std::optional<UnitCopy> d103 =
        make_route_copy(source, unit("D103", "201: D201, D103, D210", 111), failure);
    ASSERT_TRUE(d103) << failure;
    // "GALS" is padded with blanks to 6 characters and the nameless point becomes T001, padded
    // likewise, while the route name "PUT" is not padded. The elevation 7 is left out for D103.
    // Whole numbers gain ".0" and 1e-05 keeps its exponent. The source's waypoint must not slip
    // into a route copy.
    EXPECT_EQ(unit_copy_gpx(*d103),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"Orvenil\">\n"
              "<rte><name>PUT</name>\n"
              "<rtept lat=\"1e-05\" lon=\"-2.0\"><name>GALS  </name></rtept>\n"
              "<rtept lat=\"1.0\" lon=\"2.0\"><name>T001  </name></rtept>\n"
              "</rte>\n"
              "</gpx>\n");

    const std::optional<UnitCopy> d108 =
        make_waypoint_copy(source, unit("D108", "201: D202, D108, D210", 292), failure);
    ASSERT_TRUE(d108) << failure;
    // With D108 the elevation is written. "Yama & koryaga" is exactly the 14 characters this model
    // holds: the ampersand counts as one and is escaped only on writing, as counting "&amp;amp;"
    // would cut the name.
    EXPECT_EQ(unit_copy_gpx(*d108),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" creator=\"Orvenil\">\n"
              "<wpt lat=\"55.75\" lon=\"37.6\"><ele>3.0</ele><name>Yama &amp; koryaga</name></wpt>\n"
              "</gpx>\n");
}

} // namespace
} // namespace orvenil
