/*
 * Exports isobaths to files and reads them back, so the tests check what stands on disk and not
 * what the writer reports. One bottom map is built for the whole suite and its lines feed three of
 * the four tests; the last one writes a ring of its own. GPX output is read by the project's
 * parser and again through GDAL, while KML and GeoJSON go through GDAL alone. The failure cases
 * then check both the exception type and that the folder holds nothing new.
 */
#include "contours/bottom_map.h"
#include "contours/bowl_lake.h"
#include "contours/isobath_export.h"
#include "gpx/file_io.h"
#include "gpx/gpx_reader.h"
#include "support/temp_dir.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvenil {
namespace {

namespace fs = std::filesystem;

// Lets unique_ptr own a GDAL handle, which must be released by GDALClose and not by delete.
// unique_ptr skips the deleter for null, so a dataset that failed to open needs no special case.
struct DatasetCloser {
    void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};

// Returns null when GDAL can't open the file, so callers assert on the result before they use a
// layer. Registering the drivers again on each call does no harm.
std::unique_ptr<GDALDataset, DatasetCloser> open_vector(const fs::path& path) {
    GDALAllRegister();
    return std::unique_ptr<GDALDataset, DatasetCloser>(
        GDALDataset::Open(path.string().c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY));
}

// Walking the layer moves its read cursor, so a caller that goes on with GetNextFeature must call
// ResetReading first. The names come back in the layer's order, which the tests compare with the
// order of the lines.
std::vector<std::string> feature_names(OGRLayer& layer) {
    std::vector<std::string> names;
    for (const auto& feature : layer) {
        names.push_back(feature->GetFieldAsString("name"));
    }
    return names;
}

class IsobathExportTest : public testing::TempDirTest {
protected:
    // Runs once before the first test, since the map is needed by several tests and none of them
    // changes it. The points are static and so outlive the map kept in map_.
    static void SetUpTestSuite() {
        const testing::BowlLake lake;
        static const std::vector<PointRecord> points = lake.points();
        BottomSettings settings;
        settings.cell_size_m = 4.0;
        // Lines every 2 m of depth make the first label "2 м", which the GPX test checks
        // literally.
        settings.interval_m = 2.0;
        map_ = new BottomMap(make_bottom_map(testing::one_file(points), settings));
    }
    static void TearDownTestSuite() { delete map_; }

    static const std::vector<Isobath>& lines() { return map_->isobaths.lines; }
    // Builds the expected names with isobath_label, in line order, so a comparison with
    // feature_names checks both the text and the sequence.
    static std::vector<std::string> labels() {
        std::vector<std::string> labels;
        for (const Isobath& line : lines()) {
            labels.push_back(isobath_label(line.depth_m));
        }
        return labels;
    }

    // Owned by the suite: created in SetUpTestSuite, deleted in TearDownTestSuite and read in
    // between through lines().
    static BottomMap* map_;
};

BottomMap* IsobathExportTest::map_ = nullptr;

TEST_F(IsobathExportTest, GpxHoldsOneTrackPerLineNamedByDepth) {
    // The loops below would pass without checking anything on an empty map, so a minimum number of
    // lines is required first.
    ASSERT_GE(lines().size(), 4u);
    const fs::path path = dir_ / "isobaths.gpx";

    write_isobaths(lines(), path);

    // Our own reader sees every point of every line, in order.
    const std::vector<PointRecord> points = UniversalGPXParser::parse_gpx_file(path);
    // One running index crosses the line boundaries, because the parser returns a flat list. The
    // ASSERT_LT stops before reading past its end when points are missing, and the comparison
    // after the loops catches surplus ones.
    std::size_t index = 0;
    for (const Isobath& line : lines()) {
        for (const GeoPoint& point : line.points) {
            ASSERT_LT(index, points.size());
            EXPECT_EQ(points[index].type, PointKind::trkpt);
            EXPECT_NEAR(points[index].lon, point.lon, 1e-9);
            EXPECT_NEAR(points[index].lat, point.lat, 1e-9);
            ++index;
        }
    }
    EXPECT_EQ(index, points.size());

    const auto dataset = open_vector(path);
    ASSERT_TRUE(dataset);
    OGRLayer* tracks = dataset->GetLayerByName("tracks");
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(feature_names(*tracks), labels());
    EXPECT_EQ(labels().front(), "2 м");
    // feature_names has already run through the layer; without the reset GetNextFeature would
    // return null at once.
    tracks->ResetReading();
    for (const Isobath& line : lines()) {
        const std::unique_ptr<OGRFeature> feature(tracks->GetNextFeature());
        const OGRMultiLineString* segments = feature->GetGeometryRef()->toMultiLineString();
        // GDAL gives a GPX track as a multi-line even when it has one segment. Exactly one is
        // required, so a line broken into pieces fails here although its points would still add
        // up.
        ASSERT_EQ(segments->getNumGeometries(), 1);
        EXPECT_EQ(segments->getGeometryRef(0)->getNumPoints(), static_cast<int>(line.points.size()));
    }
}

TEST_F(IsobathExportTest, KmlAndGeoJsonOpenInGdalAgain) {
    // The capitals in the second name check that the format is also found when the extension isn't
    // in lower case.
    for (const char* name : {"isobaths.kml", "isobaths.GeoJSON"}) {
        SCOPED_TRACE(name);
        const fs::path path = dir_ / name;

        write_isobaths(lines(), path);

        const auto dataset = open_vector(path);
        ASSERT_TRUE(dataset);
        ASSERT_EQ(dataset->GetLayerCount(), 1);
        OGRLayer& layer = *dataset->GetLayer(0);
        EXPECT_EQ(feature_names(layer), labels());
        layer.ResetReading();
        for (const Isobath& line : lines()) {
            const std::unique_ptr<OGRFeature> feature(layer.GetNextFeature());
            const OGRLineString* string = feature->GetGeometryRef()->toLineString();
            ASSERT_EQ(string->getNumPoints(), static_cast<int>(line.points.size()));
            // The tolerance is 1e-6 degree, about 0.1 m on the ground, against 1e-9 for GPX above.
            // X is the longitude and Y the latitude.
            EXPECT_NEAR(string->getX(0), line.points[0].lon, 1e-6);
            EXPECT_NEAR(string->getY(0), line.points[0].lat, 1e-6);
        }
    }
}

TEST_F(IsobathExportTest, AFailedExportLeavesTheTargetAsItWas) {
    const fs::path existing = dir_ / "old.gpx";
    write_file_atomically(existing, "old contents");

    // Three ways to fail: no lines at all, an extension without a format, and a folder that
    // doesn't exist. The first aims at the existing file, so its contents show whether the export
    // touched it; the last is a FileError because the path fails and not the export's input.
    EXPECT_THROW(write_isobaths({}, existing), IsobathExportError);
    EXPECT_THROW(write_isobaths(lines(), dir_ / "isobaths.txt"), IsobathExportError);
    EXPECT_THROW(write_isobaths(lines(), dir_ / "missing" / "isobaths.kml"), FileError);

    EXPECT_EQ(read_file_bytes(existing), "old contents");
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        left.push_back(entry.path().filename());
    }
    // Listing the whole folder also catches a temporary or half-written file left beside the
    // target.
    EXPECT_EQ(left, std::vector<fs::path>{"old.gpx"});
}

// A ring over the antimeridian runs on past 180 in the map; the file has it within -180 to 180.
TEST_F(IsobathExportTest, LongitudesPast180AreWrittenWithinTheRange) {
    // A closed ring of five points, the last repeating the first, with two corners east of the
    // antimeridian.
    const std::vector<Isobath> ring = {
        {2.0, {{179.99, 56.0}, {180.01, 56.0}, {180.01, 56.01}, {179.99, 56.01}, {179.99, 56.0}}}};
    const fs::path path = dir_ / "ring.gpx";

    write_isobaths(ring, path);

    std::vector<double> longitudes;
    for (const PointRecord& point : UniversalGPXParser::parse_gpx_file(path)) {
        longitudes.push_back(point.lon);
    }
    ASSERT_EQ(longitudes.size(), 5u);
    // 180.01 - 360 = -179.99 for the second and third points; the others are in range already and
    // must come back unchanged.
    const double expected[] = {179.99, -179.99, -179.99, 179.99, 179.99};
    for (std::size_t index = 0; index < longitudes.size(); ++index) {
        EXPECT_NEAR(longitudes[index], expected[index], 1e-9) << index;
    }
}

} // namespace
} // namespace orvenil
