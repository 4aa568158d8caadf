/*
 * Reads real GPX files from a folder outside the repository and compares the points with hand-kept
 * tables. The tests get their points through read(), which takes a file name in that folder, and
 * mostly compare them as text lines of name, latitude, longitude, depth, temperature and kind,
 * with a hyphen for a missing value. One test instead damages the decoded text in memory and
 * checks that the pattern reader then finds the same values as the strict parse. The Corpus
 * fixture guards the tests, so a new one must use TEST_F with it to be skipped when the folder is
 * absent.
 */
#include "gpx/file_io.h"
#include "gpx/gpx_encoding.h"
#include "gpx/gpx_reader.h"
#include "gpx/gpx_strict_parse.h"

#include "gpx/point_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace orvenil {
namespace {

using ::testing::IsSupersetOf;
using testing::point_text;
using testing::point_texts;

// The macro has to expand to something a path can be built from; nothing here gives it a default.
const std::filesystem::path corpus_dir = ORVENIL_CORPUS_DIR;

// The corpus lives outside the repository (ORVENIL_SHARED_DIR); without it every test here skips.
class Corpus : public ::testing::Test {
protected:
    // A skip raised in SetUp keeps the test body from running, so the bodies can open corpus files
    // without checking for the folder themselves.
    void SetUp() override {
        if (!std::filesystem::is_directory(corpus_dir)) {
            GTEST_SKIP() << "no real-file corpus at " << corpus_dir.string()
                         << " (give its parent folder to CMake as ORVENIL_SHARED_DIR)";
        }
    }
};

// Takes the whole way from file to points, decoding included, so a wrong result here may come from
// the choice of encoding as well as from the parsing.
std::vector<PointRecord> read(const char* file) {
    return UniversalGPXParser::parse_gpx_file(corpus_dir / file);
}

// The first three counts are per kind, while with_depth and with_temperature run over the three
// kinds together. For garmin_gpsmap722xs_sonar_excerpt.gpx the kinds add up to 62 + 5 + 7 = 74
// points, the size that the sonar test below expects.
struct CorpusFile {
    const char* file;
    std::size_t trkpt;
    std::size_t wpt;
    std::size_t rtept;
    std::size_t with_depth;
    std::size_t with_temperature;
};

// Point counts as the files hold them (an element commented out or only in a broken tail does not count).
const CorpusFile corpus[] = {
    {"aat_truncated_mid_element.gpx", 1, 0, 0, 0, 0},
    {"fitotrack_version10_with_gpx11_ns.gpx", 51, 0, 0, 0, 0},
    {"garmin_basecamp_bom_two_prefixes_one_ns.gpx", 2, 2, 2, 0, 0},
    {"garmin_connect_ns3_atemp.gpx", 68, 0, 0, 0, 0},
    {"garmin_desktop_app_dual_ext_sonar_excerpt.gpx", 28, 0, 0, 21, 28},
    {"garmin_gpsmap722xs_sonar_excerpt.gpx", 62, 5, 7, 34 + 3, 44 + 3},
    {"garmin_gpsmap78s_cyrillic_names.gpx", 7, 2, 0, 0, 0},
    {"gdal_autotest_gpx11_selfclosing_wpt_empty_rte_trk.gpx", 4, 2, 3, 0, 0},
    {"gpsbabel_gpx10_cyrillic_spb_metro.gpx", 0, 83, 0, 0, 0},
    {"gpsbabel_gpxx_waypointext_depth_temperature.gpx", 5, 5, 0, 2 + 2, 3},
    {"gpxpy_crlf_no_namespace_no_decl.gpx", 3, 0, 0, 0, 0},
    {"gpxpy_gpx10_all_fields.gpx", 1, 2, 5, 0, 0},
    {"gpxpy_gpx11_all_fields.gpx", 1, 2, 5, 0, 0},
    {"gpxpy_ultragpslogger_cdata_name_comment.gpx", 1, 0, 0, 0, 0},
    {"gpxpy_utf8_bom_no_namespace.gpx", 0, 1, 0, 0, 0},
    {"jpx_commented_out_wpt.gpx", 0, 3, 0, 0, 0},
    {"jpx_mismatched_tags.gpx", 2, 2, 0, 0, 0},
    {"jpx_no_namespace_routeconverter_wpt.gpx", 0, 1, 0, 0, 0},
    {"jpx_zepp_ns3_cdata_name.gpx", 2, 0, 0, 0, 0},
    {"mapsource_route_local_gpxx_decl.gpx", 0, 0, 1, 0, 0},
    {"nakarte_fixture_cp1251_reencoded.gpx", 2, 1, 0, 0, 0},
    {"oziexplorer_gpx10_declared_iso8859-1.gpx", 0, 8, 0, 0, 0},
};

TEST_F(Corpus, ReadsEveryRealFileWithItsPoints) {
    // Collects the names in the table so that the folder can be compared with them after the loop.
    std::set<std::string> listed;
    for (const auto& f : corpus) {
        listed.insert(f.file);
        std::vector<PointRecord> points;
        // The vector is declared outside the macro because it is needed after it. An exception
        // ends the test here, before the counts are compared with an empty list.
        ASSERT_NO_THROW(points = read(f.file)) << f.file;
        // count_if returns a signed difference; the cast brings it to the unsigned type of the
        // table's fields.
        const auto count = [&](auto predicate) {
            return static_cast<std::size_t>(std::count_if(points.begin(), points.end(), predicate));
        };
        EXPECT_EQ(count([](const PointRecord& p) { return p.type == PointKind::trkpt; }), f.trkpt) << f.file;
        EXPECT_EQ(count([](const PointRecord& p) { return p.type == PointKind::wpt; }), f.wpt) << f.file;
        EXPECT_EQ(count([](const PointRecord& p) { return p.type == PointKind::rtept; }), f.rtept) << f.file;
        // Presence is counted, not size: a depth of 0, as at Barker Reservoir Shore, is a reading
        // and counts.
        EXPECT_EQ(count([](const PointRecord& p) { return p.depth.has_value(); }), f.with_depth) << f.file;
        EXPECT_EQ(count([](const PointRecord& p) { return p.temperature.has_value(); }), f.with_temperature)
            << f.file;
    }
    // A file added to the corpus must be added above too.
    for (const auto& entry : std::filesystem::directory_iterator(corpus_dir)) {
        // Other files may lie in the folder. The extension is compared with its case, and
        // subfolders are not entered.
        if (entry.path().extension() == ".gpx") {
            EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
        }
    }
}

TEST_F(Corpus, ReadsSonarDepthAndWaterTemperature) {
    const auto chartplotter = point_texts(read("garmin_gpsmap722xs_sonar_excerpt.gpx"));
    // Must hold before elements 0 and 1 are read below.
    ASSERT_EQ(chartplotter.size(), 74u);
    EXPECT_EQ(chartplotter[0], "trkpt|21.9477193337|120.7459062897|3.24|21.98|trkpt");
    EXPECT_EQ(chartplotter[1], "trkpt|21.9476845488|120.7459622808|3.07|21.69|trkpt");
    // The matcher ignores order and further elements, so these lines pin single points without
    // listing the other ones.
    EXPECT_THAT(chartplotter, IsSupersetOf({
                                  "trkpt|21.9086576533|120.6965238042|-|22.9|trkpt", // wtemp without depth
                                  "0006|22.4375603534|120.4760653339|3.58|22.33|wpt",
                                  "12M|22.3319900315|120.3752357326|11.58|24.95|wpt", // trailing blanks gone
                                  "BUOY|22.3303679656|120.3734934703|17.32|24.62|wpt",
                                  "rtept|21.9449704047|120.7454649825|-|-|rtept",
                              }));

    const auto desktop = point_texts(read("garmin_desktop_app_dual_ext_sonar_excerpt.gpx"));
    ASSERT_FALSE(desktop.empty());
    // The same place as the chartplotter's first point, 21.9477193337, but with more digits in the
    // file; the expected text keeps them, so coordinates must not be rounded to a fixed length.
    EXPECT_EQ(desktop[0], "trkpt|21.947719333693385|120.74590628966689|3.24|21.98|trkpt");
    EXPECT_THAT(desktop, ::testing::Contains("trkpt|21.90865765325725|120.69652380421758|-|22.9|trkpt"));

    // Zero must stay apart from missing: Barker Reservoir Shore has depth 0 and James Peak
    // temperature 0, while a value that is not there prints as a hyphen.
    EXPECT_THAT(point_texts(read("gpsbabel_gpxx_waypointext_depth_temperature.gpx")),
                IsSupersetOf({"Lickskillet|40.075297|-105.414373|-|20|wpt",
                              "Gold Hill|40.063311|-105.409614|-|18|wpt",
                              "Barker Reservoir Dam|39.96612|-105.482821|37|-|wpt",
                              "Barker Reservoir Shore|39.962905|-105.502236|0|-|wpt",
                              "James Peak|39.852048|-105.690364|-|0|wpt"}));
}

// The point's values with its kind, without its name (the pattern reader keeps references unresolved).
std::string values_text(const PointRecord& p) {
    const std::string text = point_text(p);
    // Cuts at the first bar, so "Pier|1|2|5|-|wpt" becomes "|1|2|5|-|wpt". A name that itself
    // holds a bar would be cut too early.
    return text.substr(text.find('|'));
}

// One stray '<' near the end of a real sonar export sends the whole file to the pattern reader, which must
// still give every depth and temperature that the strict parse gives.
TEST_F(Corpus, KeepsSonarValuesWhenAStrayLessThanSignBreaksTheFile) {
    std::size_t files = 0;
    for (const auto& f : corpus) {
        // Files without sonar values have nothing to compare here; three rows of the table remain.
        if (f.with_depth + f.with_temperature == 0) {
            continue;
        }
        ++files;
        // Decoded first, because the tag search, the inserted sign and parse_gpx_text all work on
        // text and not on the file's raw bytes.
        const std::string text = decode_gpx_bytes(read_file_bytes(corpus_dir / f.file));
        std::string broken = text;
        // The last </trkseg> is taken, or the last </gpx> in a file without tracks. The sign thus
        // lands between elements and cuts no point's own tags.
        const std::size_t end =
            broken.rfind(broken.find("</trkseg>") != std::string::npos ? "</trkseg>" : "</gpx>");
        // Inserting at npos would throw, so a file with neither tag is reported here by name.
        ASSERT_NE(end, std::string::npos) << f.file;
        broken.insert(end, "<");
        // Makes sure the damage counts: if the strict parse still accepted the text, the
        // comparison below would only set the strict reader against itself.
        ASSERT_FALSE(parse_points_strictly(broken)) << f.file;

        // From here to the end of the loop body this vector hides the function read(). The sort
        // that follows relies on PointKind's values having the order in which the strict parse
        // groups the kinds, and on stability to keep document order within a kind.
        std::vector<PointRecord> read = UniversalGPXParser::parse_gpx_text(broken);
        // The pattern reader gives the kinds mixed in document order; the strict parse groups them.
        std::stable_sort(read.begin(), read.end(),
                         [](const PointRecord& a, const PointRecord& b) { return a.type < b.type; });
        std::vector<std::string> expected;
        for (const PointRecord& p : UniversalGPXParser::parse_gpx_text(text)) {
            expected.push_back(values_text(p));
        }
        std::vector<std::string> got;
        for (const PointRecord& p : read) {
            got.push_back(values_text(p));
        }
        // Equal lists alone would also pass if both readers lost the same depths; the count from
        // the table that follows rules this out.
        EXPECT_EQ(got, expected) << f.file;
        EXPECT_EQ(
            std::count_if(read.begin(), read.end(), [](const PointRecord& p) { return p.depth.has_value(); }),
            static_cast<std::ptrdiff_t>(f.with_depth))
            << f.file;
    }
    // Keeps the test from passing without having compared anything. It must change when a file
    // with depths or temperatures joins or leaves the table.
    EXPECT_EQ(files, 3u);
}

TEST_F(Corpus, ReadsEncodingsAndLineEnds) {
    EXPECT_EQ(point_texts(read("nakarte_fixture_cp1251_reencoded.gpx")),
              (std::vector<std::string>{"trkpt|41.7|44.8|-|-|trkpt", "trkpt|41.71|44.81|-|-|trkpt",
                                        "Перевал|41.69|44.8|-|-|wpt"}));
    EXPECT_THAT(point_texts(read("garmin_gpsmap78s_cyrillic_names.gpx")),
                ::testing::Contains("Точка 2|56.5264|28.96246|-|-|wpt"));
    EXPECT_THAT(point_texts(read("garmin_basecamp_bom_two_prefixes_one_ns.gpx")),
                IsSupersetOf({"Hwy 119|39.97386971488595|-105.46585036441684|-|-|wpt",
                              "Hwy 72|40.00396728515625|-105.49896240234375|-|-|rtept"}));
    const auto bom = read("gpxpy_utf8_bom_no_namespace.gpx");
    ASSERT_EQ(bom.size(), 1u);
    EXPECT_EQ(bom[0].type, PointKind::wpt);
    const auto crlf = read("gpxpy_crlf_no_namespace_no_decl.gpx");
    ASSERT_EQ(crlf.size(), 3u);
    EXPECT_EQ(crlf[0].type, PointKind::trkpt);
}

TEST_F(Corpus, ReadsBrokenFilesWithThePatternReader) {
    // The file breaks off inside an element; the one point that is complete before the break must
    // survive.
    EXPECT_EQ(point_texts(read("aat_truncated_mid_element.gpx")),
              std::vector<std::string>{"trkpt|47.791209|7.901156|-|-|trkpt"});
    // The pattern reader gives kinds mixed, in document order.
    EXPECT_EQ(point_texts(read("jpx_mismatched_tags.gpx")),
              (std::vector<std::string>{
                  "khm|48.2033471|16.3608048|-|-|wpt", "trkpt|48.19949341|16.40377444|-|-|trkpt",
                  "trkpt|48.19948359|16.40371021|-|-|trkpt", "khm|48.2033471|16.3608048|-|-|wpt"}));
    // Well-formed: read strictly, so the waypoint inside the comment is not read.
    std::vector<std::string> names;
    // The vector returned by read() lives until the loop ends, since the range-based for holds on
    // to it.
    for (const auto& p : read("jpx_commented_out_wpt.gpx")) {
        names.push_back(p.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Amstetten", "Baden", "Gänserndorf"}));
}

} // namespace
} // namespace orvenil
