/*
 * Checks read_track_table(), which turns GPX text into one row per track point, or returns no
 * table and puts the reason into failure. The first test feeds it one-point documents, mostly
 * built by one_point(), and compares the optional fields of the row. The second covers a point
 * outside a track, foreign namespaces, blank input and documents that are refused.
 */
#include "device/track_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvenil {
namespace {

// One point wrapped in a track of the given namespace.
std::string one_point(const std::string& point, const char* ns = "http://www.topografix.com/GPX/1/1") {
    // Binds tpx and gpxx here so that a point may use either prefix without declaring it.
    return std::string("<gpx xmlns=\"") + ns +
           "\" xmlns:tpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\" "
           "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\"><trk><trkseg>" +
           point + "</trkseg></trk></gpx>";
}

TEST(TrackTable, TakesEachValueFromWhereGpxFilesKeepIt) {
    // An empty optional means that the field must stay unset, not that it is left unchecked.
    const struct {
        std::string gpx;
        std::optional<double> elevation;
        std::optional<double> depth;
        std::optional<double> temperature;
    } cases[] = {
        {one_point(
             "<trkpt lat='1' lon='2'><ele> 12.5 </ele><depth>3</depth><temperature>9</temperature></trkpt>"),
         12.5, 3.0, 9.0},
        // Water temperature before air temperature, in whichever order they come.
        {one_point(
             "<trkpt lat='1' lon='2'><extensions><tpx:TrackPointExtension><tpx:atemp>20</tpx:atemp>"
             "<tpx:wtemp>14</tpx:wtemp><tpx:depth>7.5</tpx:depth></tpx:TrackPointExtension></extensions>"
             "</trkpt>"),
         std::nullopt, 7.5, 14.0},
        {one_point("<trkpt lat='1' lon='2'><extensions><gpxx:TrackPointExtension><gpxx:Depth>2</gpxx:Depth>"
                   "<gpxx:Temperature>11</gpxx:Temperature></gpxx:TrackPointExtension></extensions></trkpt>",
                   "http://www.topografix.com/GPX/1/0"),
         std::nullopt, 2.0, 11.0},
        // Values that are no numbers stay empty; an `ele` of another namespace is not the elevation.
        {one_point("<trkpt lat='1' lon='2'><gpxx:ele>5</gpxx:ele><depth>deep</depth></trkpt>"), std::nullopt,
         std::nullopt, std::nullopt},
        {"<gpx><trk><trkseg><trkpt lat='1' lon='2'><ele>1e2</ele></trkpt></trkseg></trk></gpx>", 100.0,
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gpx);
        std::string failure;
        const std::optional<TrackTable> table = read_track_table(c.gpx, failure);
        // ASSERT leaves the whole test at once, since the lines after it dereference the table and
        // its first row.
        ASSERT_TRUE(table) << failure;
        ASSERT_EQ(table->points.size(), 1u);
        const TrackPointRow& row = table->points[0];
        EXPECT_EQ(row.track, 1u);
        EXPECT_EQ(row.segment, 1u);
        EXPECT_EQ(row.latitude, 1.0);
        EXPECT_EQ(row.longitude, 2.0);
        EXPECT_EQ(row.elevation, c.elevation);
        EXPECT_EQ(row.depth, c.depth);
        EXPECT_EQ(row.temperature, c.temperature);
    }
}

TEST(TrackTable, PointsOutsideATrackOrOfOtherNamespacesAndBrokenDocuments) {
    std::string failure;
    const std::optional<TrackTable> table = read_track_table(
        "<gpx xmlns='http://www.topografix.com/GPX/1/1'><wpt lat='5' lon='6'/><trkpt lat='x'/>"
        "<trk><trkseg><o:trkpt xmlns:o='urn:other' lat='1' lon='1'/></trkseg></trk></gpx>",
        failure);
    ASSERT_TRUE(table) << failure;
    ASSERT_EQ(table->points.size(), 1u);
    // Number 0 marks a point found outside a track. The wpt and the trkpt bound to urn:other add
    // no rows, and lat='x' leaves the latitude unset without dropping the point.
    EXPECT_EQ(table->points[0].track, 0u);
    EXPECT_EQ(table->points[0].latitude, std::nullopt);
    EXPECT_FALSE(table->has_water_values());

    // Blank input is an empty table, not an error.
    EXPECT_TRUE(read_track_table(" \n", failure)->points.empty());
    EXPECT_FALSE(read_track_table("<gpx><trk>", failure));
    // Columns count from 1: the text is 10 characters long, so its missing end is reported at
    // column 11.
    EXPECT_EQ(failure, "вывод pygarmin не является документом GPX: no element found (строка 1, столбец 11)");
    // A document that declares an external entity gets no table at all.
    EXPECT_FALSE(
        read_track_table("<!DOCTYPE gpx [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><gpx>&e;</gpx>", failure));
}

} // namespace
} // namespace orvenil
