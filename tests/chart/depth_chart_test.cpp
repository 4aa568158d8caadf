/*
 * Checks how depth charts are made from isobaths, by running the real mkgmap on a small bowl lake
 * and reading the resulting IMG files back. The suite's setup makes one lake chart and one base
 * map of another family; the fixture's tests share them through static pointers and must leave
 * them unchanged, writing their own outputs beside them. Refused files and failing mkgmap scripts
 * go through failed_chart, which also checks that nothing was written. The tests outside the
 * fixture run no mkgmap: they cover the search for the program, the OSM text and the classes of
 * depth.
 */
#include "chart/chart_messages.h"
#include "chart/child_process.h"
#include "chart/depth_chart.h"
#include "chart/depth_osm.h"
#include "chart/img_file.h"
#include "chart/mkgmap_locator.h"
#include "contours/bottom_map.h"
#include "contours/bowl_lake.h"
#include "gpx/file_io.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace orvenil {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Both numbers must match the --family-id and --mapname options that SetUpTestSuite passes to
// mkgmap, as the tests look the base map up by them.
constexpr std::uint16_t base_family = 5001;
constexpr std::uint32_t base_map_number = 50010001;
// "Озеро Круглое" in code page 1251.
const std::string cp1251_name = "\xCE\xE7\xE5\xF0\xEE \xCA\xF0\xF3\xE3\xEB\xEE\xE5";

// A road map of another family around the lake, as a unit's own map would be: made by mkgmap itself.
const char* base_osm = R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="test">
<node id="1" lat="55.99" lon="37.49"/><node id="2" lat="56.01" lon="37.51"/>
<way id="1"><nd ref="1"/><nd ref="2"/><tag k="highway" v="primary"/><tag k="name" v="Road"/></way>
</osm>
)";

// Gives a pointer into maps, or null when no entry has both numbers. The vector must outlive the
// pointer, so a temporary one serves only for a null test in the same expression.
const MpsMap* find_map(const std::vector<MpsMap>& maps, std::uint16_t family, std::uint32_t number) {
    const auto found = std::find_if(maps.begin(), maps.end(), [&](const MpsMap& map) {
        return map.family == family && map.number == number;
    });
    return found == maps.end() ? nullptr : &*found;
}

std::vector<MpsMap> listed_maps(const fs::path& img) {
    const ImgArchive archive = read_img_file(img);
    const ImgSubfile* list = archive.find("MAKEGMAP.MPS");
    // A file without this list gives no maps, so a caller sees a wrong count instead of a crash.
    return list ? read_mps(list->bytes).maps : std::vector<MpsMap>{};
}

// The chart's temporary folders now in the system's temporary folder.
std::set<fs::path> chart_folders() {
    std::set<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
        // rfind from position 0 can match only at the start, so this is a prefix test. The hyphens
        // also tell these folders from the suite's own, which is named with underscores.
        if (entry.path().filename().string().rfind("orvenil-chart-", 0) == 0) {
            folders.insert(entry.path());
        }
    }
    return folders;
}

#ifdef _WIN32
// The variable that temp_directory_path consults first on this platform, so setting it moves the
// temporary folders of this process and of the children that inherit its environment.
const char* const temporary_folder_variable = "TMP";
#else
const char* const temporary_folder_variable = "TMPDIR";
#endif

// Where the system's temporary files go for this process from now on; empty: the system's default.
void set_temporary_folder(const std::string& folder) {
#ifdef _WIN32
    // An empty value makes _putenv_s remove the variable, so one call covers both cases here.
    _putenv_s(temporary_folder_variable, folder.c_str());
#else
    if (folder.empty()) {
        unsetenv(temporary_folder_variable);
    } else {
        setenv(temporary_folder_variable, folder.c_str(), 1);
    }
#endif
}

// One bowl lake, its chart and a base map, made once for the whole suite: each mkgmap run takes seconds.
class DepthChartTest : public ::testing::Test {
protected:
    // Makes the lake's chart through make_depth_chart and the base map through run_child. When no
    // mkgmap is found it returns early, leaving map_, chart_ and base_run_ null.
    static void SetUpTestSuite() {
        std::random_device random;
        const char* system_folder = std::getenv(temporary_folder_variable);
        // An unset variable is kept as an empty string, which set_temporary_folder turns back into
        // an unset one at teardown. The copy is made now because getenv's pointer may not survive
        // the change below.
        system_temporary_folder_ = system_folder ? system_folder : "";
        // Built before the variable changes, so that it lies in the system's own temporary folder;
        // the random number keeps runs at the same time apart.
        dir_ = new fs::path(fs::temp_directory_path() / ("orvenil_chart_" + std::to_string(random())));
        // A temporary folder of the suite's own, so that charts other test programs make at the same time
        // never count as left behind here.
        fs::create_directories(*dir_ / "tmp");
        set_temporary_folder((*dir_ / "tmp").string());
        mkgmap_ = new std::optional<MkgmapCommand>(find_mkgmap_on_path());
        if (!*mkgmap_) {
            return;
        }
        const testing::BowlLake lake;
        BottomSettings settings;
        // With this interval the bowl gives the ten levels whose labels the first test expects.
        settings.interval_m = 1.0;
        settings.cell_size_m = 5.0;
        map_ = new BottomMap(make_bottom_map(testing::one_file(lake.points()), settings));

        ChartRequest request;
        request.output = *dir_ / "lake.img";
        request.name = "Озеро Круглое";
        chart_ = new ChartResult(make_depth_chart(map_->isobaths, request, **mkgmap_));

        write_file_atomically(*dir_ / "base.osm", base_osm);
        ChildRun run;
        run.program = (*mkgmap_)->program;
        // These go first, since Java needs -jar and the jar's path ahead of mkgmap's own options.
        run.args = (*mkgmap_)->leading_args;
        for (const std::string& arg :
             {"--output-dir=" + (*dir_ / "base").string(), std::string("--family-id=5001"),
              std::string("--mapname=50010001"), std::string("--gmapsupp"), (*dir_ / "base.osm").string()}) {
            run.args.push_back(arg);
        }
        run.output = *dir_ / "base.log";
        // The outcome is only stored here; SetUp judges it, so that a failed run shows mkgmap's
        // output in the tests.
        base_run_ = new ChildOutcome(run_child(run));
    }

    static void TearDownTestSuite() {
        // Put back before the folder it points into is removed. The error code keeps a file that
        // cannot be deleted from throwing out of the teardown, and deleting the pointers left null
        // by an early return does nothing.
        set_temporary_folder(system_temporary_folder_);
        std::error_code ignored;
        fs::remove_all(*dir_, ignored);
        delete dir_;
        delete mkgmap_;
        delete map_;
        delete chart_;
        delete base_run_;
    }

    void SetUp() override {
        // Must be the first check, because base_run_ is null when mkgmap was not found. A failed
        // assertion in SetUp keeps the test's body from running on missing data.
        ASSERT_TRUE(mkgmap_->has_value()) << "mkgmap is not installed (scripts/install-deps)";
        ASSERT_EQ(base_run_->end, ChildEnd::exited) << base_run_->output;
        ASSERT_EQ(base_run_->exit_code, 0) << base_run_->output;
        // Read before each test, as the reference for checks that a merge left the base file
        // alone.
        base_bytes_ = read_file_bytes(base());
    }

    static fs::path base() { return *dir_ / "base" / "gmapsupp.img"; }

    // Makes a chart of the lake that must fail; gives the error, after checking that nothing was written and
    // the existing file is as it was.
    ChartError failed_chart(const ChartRequest& request, const MkgmapCommand& mkgmap) {
        const std::string before = request.merge_with ? read_file_bytes(*request.merge_with) : std::string();
        try {
            make_depth_chart(map_->isobaths, request, mkgmap);
        } catch (const ChartError& error) {
            // The caller must give an output path that does not exist yet, or this check fails
            // even though the chart call wrote nothing.
            EXPECT_FALSE(fs::exists(request.output)) << error.what();
            if (request.merge_with) {
                EXPECT_EQ(read_file_bytes(*request.merge_with), before);
            }
            return error;
        }
        ADD_FAILURE() << "the chart was made";
        // Reached only when no exception came. The failure is already recorded, so this error just
        // gives the caller something to return; exceptions of other types pass on to GoogleTest.
        return ChartError(ChartFailure::failed, "");
    }

    static fs::path* dir_;
    inline static std::string system_temporary_folder_;
    // The suite owns what these pointers hold, from SetUpTestSuite to TearDownTestSuite. The
    // optional inside is empty when the search for mkgmap found nothing.
    static std::optional<MkgmapCommand>* mkgmap_;
    static BottomMap* map_;
    static ChartResult* chart_;
    static ChildOutcome* base_run_;
    std::string base_bytes_;
};

fs::path* DepthChartTest::dir_ = nullptr;
std::optional<MkgmapCommand>* DepthChartTest::mkgmap_ = nullptr;
BottomMap* DepthChartTest::map_ = nullptr;
ChartResult* DepthChartTest::chart_ = nullptr;
ChildOutcome* DepthChartTest::base_run_ = nullptr;

TEST_F(DepthChartTest, ChartHoldsOneTransparentMapOfDepthContoursLabelledInFeet) {
    const ImgArchive archive = read_img_file(*dir_ / "lake.img");
    const std::vector<MpsMap> maps = listed_maps(*dir_ / "lake.img");
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0].family, depth_chart_family);
    EXPECT_EQ(maps[0].number, chart_->map_number);
    EXPECT_NE(maps[0].number, 63240001u);
    // The request gave the name in UTF-8; the map list must hold it converted, with one byte for
    // each letter.
    EXPECT_EQ(maps[0].series, cp1251_name);

    const std::string tile = std::to_string(chart_->map_number);
    const ImgSubfile* tre = archive.find(tile + ".TRE");
    const ImgSubfile* lbl = archive.find(tile + ".LBL");
    ASSERT_TRUE(tre && lbl && archive.find(tile + ".RGN"));
    // At a 1 m interval the lake's levels fall into all three classes of depth, for example 3 m
    // minor, 4 m intermediate and 5 m major, and the map holds three line types.
    EXPECT_THAT(tre_polyline_types(tre->bytes), ::testing::UnorderedElementsAre(0x23, 0x24, 0x25));
    EXPECT_TRUE(tre_transparent(tre->bytes));
    EXPECT_EQ(tre_draw_priority(tre->bytes), depth_chart_draw_priority);

    // The bowl's levels 1 to 10 m, as whole feet.
    std::set<std::string> expected;
    for (const Isobath& line : map_->isobaths.lines) {
        // Rounded to the nearest foot: 1 m is 3.28 ft and gives "3", 8 m is 26.25 ft and gives
        // "26".
        expected.insert(std::to_string(std::lround(line.depth_m * 3.28084)));
    }
    // Checks the expectation itself, so that a lake with missing levels cannot make the comparison
    // below pass with fewer labels.
    EXPECT_EQ(expected, (std::set<std::string>{"3", "7", "10", "13", "16", "20", "23", "26", "30", "33"}));
    std::set<std::string> numbers;
    for (const std::string& label : lbl_labels(lbl->bytes)) {
        // Labels with other characters, such as names, are passed over. An empty label would count
        // as all digits and so make the final comparison fail.
        if (std::all_of(label.begin(), label.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            numbers.insert(label);
        }
    }
    EXPECT_EQ(numbers, expected);
}

// A copy of the base map with one subfile renamed, as a map built with an address index holds one.
std::string with_subfile_renamed(std::string img, const std::string& from, const std::string& to) {
    const ImgArchive archive = read_img(img);
    const ImgSubfile* file = archive.find(from);
    const std::size_t entry = img_directory_entry_offset(file->directory_entry);
    // The name and extension fill 11 bytes after the entry's first one, padded to 8 and 3
    // characters without a dot. So to must be exactly 11 characters, as "MAPSOURCMPS" is for
    // MAPSOURC.MPS; any other length would shift everything behind it.
    img.replace(entry + 1, 11, to);
    return img;
}

TEST_F(DepthChartTest, MergeKeepsTheBaseMapByteForByteAndLeavesItsFileAlone) {
    ChartRequest request;
    request.output = *dir_ / "merged.img";
    request.name = "Озеро Круглое";
    request.merge_with = base();
    const ChartResult merged = make_depth_chart(map_->isobaths, request, **mkgmap_);

    EXPECT_EQ(read_file_bytes(base()), base_bytes_);
    const std::vector<MpsMap> maps = listed_maps(request.output);
    EXPECT_EQ(maps.size(), 2u);
    EXPECT_TRUE(find_map(maps, base_family, base_map_number));
    EXPECT_TRUE(find_map(maps, depth_chart_family, merged.map_number));
    const ImgArchive before = read_img_file(base());
    const ImgArchive after = read_img_file(request.output);
    for (const char* kind : {"TRE", "RGN", "LBL"}) {
        const std::string name = std::to_string(base_map_number) + "." + kind;
        // An assertion that ends the test, since the next line dereferences both results.
        ASSERT_TRUE(before.find(name) && after.find(name)) << name;
        // Compared inside EXPECT_TRUE, so that a difference prints the subfile's name and not two
        // blocks of binary data.
        EXPECT_TRUE(before.find(name)->bytes == after.find(name)->bytes) << name;
    }
}

// Sets made by other programs keep their map list under another name; mkgmap copies it beside its own, and
// the result keeps only the new list, so that a unit finds one.
TEST_F(DepthChartTest, AMapListOfAnotherNameIsMergedAndLeftOutOfTheResult) {
    const fs::path other = *dir_ / "mapsource.img";
    write_file_atomically(other, with_subfile_renamed(base_bytes_, "MAKEGMAP.MPS", "MAPSOURCMPS"));
    ChartRequest request;
    request.output = *dir_ / "merged-mapsource.img";
    request.merge_with = other;
    make_depth_chart(map_->isobaths, request, **mkgmap_);

    const ImgArchive result = read_img_file(request.output);
    // Counting by extension catches a second list under any name, not just the one looked for
    // next.
    EXPECT_EQ(result.with_extension("MPS").size(), 1u);
    EXPECT_FALSE(result.find("MAPSOURC.MPS"));
    EXPECT_EQ(listed_maps(request.output).size(), 2u);
    EXPECT_TRUE(find_map(listed_maps(request.output), base_family, base_map_number));
}

TEST_F(DepthChartTest, ExistingFilesThatCannotBeMergedWholeAreRefusedBeforeMkgmapRuns) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    // The first case renames only a directory entry, from SRT to MDR, so the file stays a readable
    // IMG whose listing alone shows an address index.
    const std::vector<Case> cases = {
        {"an address index", with_subfile_renamed(base_bytes_, "00005001.SRT", "00005001MDR"),
         chart_address_index_text("existing.img")},
        {"already our chart", read_file_bytes(*dir_ / "lake.img"), chart_already_ours_text("existing.img")},
        {"no IMG at all", "<gpx></gpx>\n" + std::string(4096, ' '), chart_not_img_text("existing.img")},
        {"an empty file", "", chart_empty_file_text("existing.img")},
    };
    // mkgmap must not even start.
    const MkgmapCommand nowhere{*dir_ / "no-such-mkgmap", {}};
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        const fs::path existing = *dir_ / "existing.img";
        write_file_atomically(existing, entry.bytes);
        ChartRequest request;
        request.output = *dir_ / "refused.img";
        request.merge_with = existing;
        const ChartError error = failed_chart(request, nowhere);
        EXPECT_EQ(error.kind(), ChartFailure::cannot_merge);
        // The message names the file as the caller gave it.
        EXPECT_THAT(error.what(), HasSubstr(entry.text.substr(entry.text.find("»"))));
    }
}

TEST_F(DepthChartTest, TheChosenFileIsNeverTheOutput) {
    const fs::path copy = *dir_ / "card.img";
    write_file_atomically(copy, base_bytes_);
    ChartRequest request;
    // Both paths name a file that already exists, so failed_chart does not fit here: it demands
    // that the output be absent afterwards.
    request.output = copy;
    request.merge_with = copy;
    try {
        make_depth_chart(map_->isobaths, request, **mkgmap_);
        ADD_FAILURE() << "the chosen file was written";
    } catch (const ChartError& error) {
        EXPECT_EQ(std::string(error.what()), chart_same_file_text());
    }
    EXPECT_EQ(read_file_bytes(copy), base_bytes_);
}

TEST(MkgmapLocatorTest, OnlyAbsoluteFoldersOfThePathAreSearched) {
#ifndef _WIN32
    const fs::path folder =
        fs::temp_directory_path() / ("orvenil_locator_" + std::to_string(std::random_device()()));
    fs::create_directories(folder / "bin");
    write_file_atomically(folder / "bin" / "mkgmap", "#!/bin/sh\n");
    // The script is never run in this test; it only has to exist and be executable to be found.
    chmod((folder / "bin" / "mkgmap").c_str(), 0755);
    const fs::path previous = fs::current_path();
    // From here the relative entry "bin" would lead to the program, so finding nothing proves that
    // the entry was skipped and not merely missing.
    fs::current_path(folder);
    EXPECT_FALSE(find_mkgmap("bin:/nonexistent-folder"));
    // Restored before the folder is removed, and so that later tests do not start in it.
    fs::current_path(previous);
    const auto found = find_mkgmap("/nonexistent-folder:" + (folder / "bin").string());
    ASSERT_TRUE(found);
    EXPECT_EQ(found->program, folder / "bin" / "mkgmap");
    EXPECT_TRUE(found->leading_args.empty());
    // Java with mkgmap's jar, when there is no mkgmap program.
    fs::remove(folder / "bin" / "mkgmap");
    write_file_atomically(folder / "bin" / "java", "#!/bin/sh\n");
    chmod((folder / "bin" / "java").c_str(), 0755);
    // Java alone must not count: the jar has to lie there too.
    EXPECT_FALSE(find_mkgmap((folder / "bin").string()));
    write_file_atomically(folder / "bin" / "mkgmap.jar", "");
    const auto java = find_mkgmap((folder / "bin").string());
    ASSERT_TRUE(java);
    EXPECT_EQ(java->program, folder / "bin" / "java");
    EXPECT_EQ(java->leading_args,
              (std::vector<std::string>{"-jar", (folder / "bin" / "mkgmap.jar").string()}));
    fs::remove_all(folder);
#endif
}

#ifndef _WIN32
// mkgmap stand-ins that fail in the ways the real one does: killed midway, hanging, failing with exit
// status 0, and writing a result that lost a map.
TEST_F(DepthChartTest, AFailedMkgmapRunWritesNothing) {
    struct Case {
        const char* what;
        std::string script;
        std::string text;
    };
    // A valid IMG with the lake's map alone. Passed off as the result of a merge, it lacks map
    // 50010001, which the last case expects to see reported.
    const std::string lake = (*dir_ / "lake.img").string();
    // In the second script exec makes sleep replace the shell, so that killing the child leaves no
    // sleep running. The last one cuts the folder out of $1, so it works only while --output-dir
    // is the first argument passed.
    const std::vector<Case> cases = {
        {"killed", "echo Mkgmap version 4905\nkill -KILL $$\n", chart_mkgmap_killed_text()},
        {"hangs", "exec sleep 30\n", chart_mkgmap_timeout_text(1)},
        {"SEVERE with status 0",
         "echo 'SEVERE (global): could not create SRT file as it exists already'\nexit 0\n",
         chart_mkgmap_failed_text("SEVERE (global): could not create SRT file as it exists already")},
        {"loses the base map",
         "out=${1#--output-dir=}\nmkdir -p \"$out\"\ncp '" + lake + "' \"$out/gmapsupp.img\"\n",
         "mkgmap потерял при объединении карты 50010001"},
    };
    const fs::path script = *dir_ / "fake-mkgmap";
    const std::set<fs::path> temporary_before = chart_folders();
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.what);
        write_file_atomically(script, "#!/bin/sh\n" + entry.script);
        chmod(script.c_str(), 0755);
        ChartRequest request;
        request.output = *dir_ / "failed.img";
        request.merge_with = base();
        // Far below the 30 s sleep, yet ample for the scripts that end at once. The timeout text
        // above is built with the same 1, so the two must change together.
        request.time_limit = std::chrono::seconds(1);
        const ChartError error = failed_chart(request, MkgmapCommand{script, {}});
        EXPECT_EQ(error.kind(), ChartFailure::failed);
        EXPECT_THAT(error.what(), HasSubstr(entry.text));
    }
    EXPECT_EQ(chart_folders(), temporary_before) << "the temporary folders are removed";
}
#endif

// The real mkgmap, stopped midway as a closed window stops it.
TEST_F(DepthChartTest, ACancelStopsMkgmapAndWritesNothing) {
    ChartRequest request;
    request.output = *dir_ / "cancelled.img";
    request.merge_with = base();
    std::atomic<bool> cancel = false;
    // make_depth_chart blocks this thread, so the flag has to be set from another one, 300 ms into
    // the run.
    std::thread stopper([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const auto start = std::chrono::steady_clock::now();
    try {
        make_depth_chart(map_->isobaths, request, **mkgmap_, &cancel);
        ADD_FAILURE() << "the chart was made";
    } catch (const ChartError& error) {
        EXPECT_EQ(error.kind(), ChartFailure::cancelled) << error.what();
    }
    // Needed before the end of the test: the thread uses the local flag, and destroying a
    // std::thread that is still joinable ends the program.
    stopper.join();
    // The bound covers the 300 ms delay and the time to stop mkgmap.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_FALSE(fs::exists(request.output));
    EXPECT_EQ(read_file_bytes(base()), base_bytes_);
}

TEST(DepthOsmTest, OneWayPerIsobathWithLocaleFreeDepthAndItsClass) {
    // The first line is closed: its fourth point equals its first, so it takes three nodes and its
    // way ends with node 1 again. The second line's nodes therefore start at 4.
    const std::vector<Isobath> lines = {
        {2.5, {{37.5, 56.0}, {37.6, 56.0}, {37.6, 56.1}, {37.5, 56.0}}},
        {5.0, {{37.1, 56.2}, {37.2, 56.3}}},
    };
    const std::string osm = depth_osm(lines, 0.5);
    EXPECT_THAT(osm, HasSubstr("<way id=\"1\"><nd ref=\"1\"/><nd ref=\"2\"/><nd ref=\"3\"/><nd ref=\"1\"/>"
                               "<tag k=\"contour\" v=\"depth\"/><tag k=\"depth\" v=\"2.5\"/>"
                               "<tag k=\"contour_ext\" v=\"depth_minor\"/></way>"));
    EXPECT_THAT(osm,
                HasSubstr("<way id=\"2\"><nd ref=\"4\"/><nd ref=\"5\"/><tag k=\"contour\" v=\"depth\"/>"
                          "<tag k=\"depth\" v=\"5.0\"/><tag k=\"contour_ext\" v=\"depth_major\"/></way>"));
    // Points are given as longitude, then latitude: the third one, {37.6, 56.1}, becomes node 3
    // with the two swapped and six decimals.
    EXPECT_THAT(osm, HasSubstr("<node id=\"3\" lat=\"56.100000\" lon=\"37.600000\"/>"));
}

TEST(DepthOsmTest, DepthClassesFollowTheInterval) {
    struct Case {
        double depth;
        double interval;
        DepthClass expected;
    };
    // The class depends on depth and interval together: 5 m is major at 1 m but minor at 5 m.
    // Counting intervals is not enough either: 5 m at 1 m and 2.5 m at 0.5 m are both the fifth
    // line, yet the first is major and the second, in the test above, minor.
    for (const Case& entry : std::vector<Case>{{5.0, 1.0, DepthClass::major},
                                               {10.0, 0.5, DepthClass::major},
                                               {4.0, 1.0, DepthClass::intermediate},
                                               {3.0, 1.0, DepthClass::minor},
                                               {1.0, 0.5, DepthClass::intermediate},
                                               {1.5, 0.5, DepthClass::minor},
                                               {10.0, 2.0, DepthClass::major},
                                               {5.0, 5.0, DepthClass::minor},
                                               {25.0, 5.0, DepthClass::major},
                                               {20.0, 5.0, DepthClass::intermediate}}) {
        EXPECT_EQ(depth_class(entry.depth, entry.interval), entry.expected)
            << entry.depth << " m at " << entry.interval;
    }
}

} // namespace
} // namespace orvenil
