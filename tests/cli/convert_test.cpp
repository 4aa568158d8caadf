/*
 * Runs the converter as a child process through the shell and judges it by its exit status, its
 * two output streams and the files it leaves. A test builds an argument list, passes it to run(),
 * and compares the RunResult with exact text, text fragments or golden files. Inputs are either
 * stored GPX samples or lake logs computed by lake_gpx(), whose depths follow a formula, so the
 * expected isobaths can be worked out by hand. Outputs go to output_dir_, whose listing before and
 * after a run shows whatever was left behind. The statuses keep one meaning throughout: 0 for
 * success, 1 for a failure while working, 2 for wrong usage.
 */
#include "gpx/file_io.h"
#include "gpx/gpx_reader.h"
#include "gpx/gpx_route_writer.h"
#include "support/golden_file.h"
#include "support/temp_dir.h"
#include "support/unwritable_targets.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

namespace orvenil {
namespace {

namespace fs = std::filesystem;
using orvenil::testing::read_binary;

// The stored samples are read from the folder the build passes in; files a test makes itself go
// under dir_ instead.
const fs::path gpx_dir = fs::path(ORVENIL_TEST_DATA_DIR) / "gpx";
// Matched as the beginning of standard error, or of its second line where a reason comes first.
const std::string usage_start = "usage: orvenil-convert ";

// What one run left behind. The -1 matches none of the statuses the tests expect, so a run that
// did not end normally cannot pass for one that did.
struct RunResult {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Makes one argument a single shell word, so that spaces, quotes and dollar signs reach the
// program as they are.
std::string quoted(const std::string& arg) {
#ifdef _WIN32
    // A double quote inside the argument is not escaped, so arguments used on Windows must contain
    // none.
    return "\"" + arg + "\"";
#else
    // Nothing is special between single quotes in a POSIX shell except the closing quote. A quote
    // in the text therefore closes the string, adds an escaped quote and opens it again: it's
    // becomes 'it'\''s'. The scripts given to sh -c below rely on this, as their "$0" and "$@"
    // must stay unexpanded until the inner shell runs them.
    std::string text = "'";
    for (char c : arg) {
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return text + "'";
#endif
}

// A run of contours over sonar logs at different water levels, and what it must say.
struct LevelCase {
    // Shown by SCOPED_TRACE when a check of this case fails.
    const char* name;
    std::vector<std::string> args; // after OUT
    int exit_code;
    std::vector<std::string> err_has; // none: nothing on standard error
    // Fragments may stand anywhere in standard output, in any order. They stop at "(по ", so that
    // a case does not fix the count of crossings printed after it.
    std::vector<std::string> out_has;
    std::vector<std::string> out_lacks;
};

// Keeps two places apart: dir_ for generated inputs and the captured streams, and output_dir_
// inside it for what the program writes. A file put directly in dir_ does not disturb
// output_dir_listing().
class ConvertTest : public orvenil::testing::TempDirTest {
protected:
    void SetUp() override {
        // The base class goes first because dir_, used on the next line, belongs to it.
        TempDirTest::SetUp();
        output_dir_ = dir_ / "work";
        fs::create_directories(output_dir_);
        // A well-formed GPX document without a single point. It lies in output_dir_, so a listing
        // of that folder holds nopoints.gpx even when the program wrote nothing.
        no_points_ = output_dir_ / "nopoints.gpx";
        write_file_atomically(no_points_, "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"></gpx>\n");
    }

    // Runs the program with the arguments, in the folder `cwd` when one is given.
    RunResult run(const std::vector<std::string>& args, const std::string& program = ORVENIL_CONVERT_EXE,
                  const fs::path& cwd = {}) {
        // The command is built from the inside out: the quoted program and arguments, then the
        // change of folder in front, then the redirections at the end.
        std::string command = quoted(program);
        for (const std::string& arg : args) {
            command += " " + quoted(arg);
        }
        // With && the program does not start if the folder cannot be entered. The redirections
        // added below bind to the program alone, not to cd.
        if (!cwd.empty()) {
#ifdef _WIN32
            // Without /d, cd would not leave the current drive.
            command = "cd /d " + quoted(cwd.string()) + " && " + command;
#else
            command = "cd " + quoted(cwd.string()) + " && " + command;
#endif
        }
        // Each run overwrites the same two capture files, so runs of one test must follow one
        // another, and the texts are read into the result before the next run.
        const fs::path out = dir_ / "stdout.txt";
        const fs::path err = dir_ / "stderr.txt";
        command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
#ifdef _WIN32
        // cmd strips the first and last quote of a command line that begins with one. This extra
        // outer pair is there to be stripped, which leaves the inner quotes whole.
        command = "\"" + command + "\"";
#endif
        const int status = std::system(command.c_str());
        RunResult result;
#ifdef _WIN32
        // On Windows system() returns the exit code itself; on POSIX it returns a wait status that
        // has to be decoded.
        result.exit_code = status;
#else
        // The status is that of the shell system() started. A program killed by a signal usually
        // shows as the shell's own 128 plus the signal number, and -1 is left for a shell that was
        // itself ended by a signal. Neither equals the 0, 1 or 2 a test expects.
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
        result.out = read_binary(out);
        result.err = read_binary(err);
        return result;
    }

    // Runs each case in `folder` (the inputs named relative to it) and checks what it says.
    void expect_level_cases(const fs::path& folder, const std::vector<LevelCase>& cases) {
        // A case is checked with EXPECT only, so one that fails does not keep the next ones from
        // running.
        for (const LevelCase& level_case : cases) {
            SCOPED_TRACE(level_case.name);
            // The cases of one table share one output file, so from the second successful case on
            // the program would stop with 2 if --overwrite were not given.
            std::vector<std::string> args = {"contours", (output_dir_ / "lines.gpx").string(), "--overwrite"};
            args.insert(args.end(), level_case.args.begin(), level_case.args.end());

            const RunResult result = run(args, ORVENIL_CONVERT_EXE, folder);

            EXPECT_EQ(result.exit_code, level_case.exit_code) << result.err;
            // An empty list is a demand for silence, not a check left out: a stray warning fails
            // the case.
            if (level_case.err_has.empty()) {
                EXPECT_EQ(result.err, "");
            }
            for (const std::string& said : level_case.err_has) {
                EXPECT_NE(result.err.find(said), std::string::npos) << said << " in:\n" << result.err;
            }
            for (const std::string& said : level_case.out_has) {
                EXPECT_NE(result.out.find(said), std::string::npos) << said << " in:\n" << result.out;
            }
            // Shows that something was not said, such as a level estimate nobody asked for.
            for (const std::string& unsaid : level_case.out_lacks) {
                EXPECT_EQ(result.out.find(unsaid), std::string::npos) << unsaid << " in:\n" << result.out;
            }
        }
    }

    // Lists names only and only the top level, as a set because directory_iterator gives no fixed
    // order. Hidden files are included, so a forgotten temporary file shows up; a change of
    // content does not, and the tests compare that separately.
    std::set<fs::path> output_dir_listing() const {
        std::set<fs::path> names;
        for (const auto& entry : fs::directory_iterator(output_dir_)) {
            names.insert(entry.path().filename());
        }
        return names;
    }

    fs::path output_dir_;
    fs::path no_points_;
};

std::string input(const char* name) {
    return (gpx_dir / name).string();
}

TEST_F(ConvertTest, WrongUsageExitsTwo) {
    const std::string out = (output_dir_ / "out.csv").string();
    // In turn: no command, a command alone, two commands with OUT but no input, and a name that is
    // no command although its other arguments are complete.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"sonar-csv"}, {"sonar-csv", out}, {"route-gpx", out}, {"csv", out, input("golden_sonar_a.gpx")},
    };
    for (const auto& args : cases) {
        // args[0] exists only when the list is not empty, hence the separate label for the first
        // case.
        SCOPED_TRACE(args.empty() ? std::string("no arguments")
                                  : args[0] + " with " + std::to_string(args.size()));
        const RunResult result = run(args);
        EXPECT_EQ(result.exit_code, 2);
        // rfind() with position 0 can match only at the very start, so a result of 0 means "begins
        // with". The same idiom is used throughout.
        EXPECT_EQ(result.err.rfind(usage_start, 0), 0u) << result.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(ConvertTest, SonarCsvIsTheTabsTable) {
    const fs::path out = output_dir_ / "sonar.csv";

    const RunResult result =
        run({"sonar-csv", out.string(), input("golden_sonar_a.gpx"), input("golden_sonar_b.gpx")});

    ASSERT_EQ(result.exit_code, 0) << result.err;
    // Four of the points come from golden_sonar_a, as the fifo test shows for that file alone, and
    // the other two from golden_sonar_b.
    EXPECT_EQ(result.out, "Успешно: 6 точек из 2 файлов\n");
    EXPECT_EQ(result.err, "");
    // The bytes are compared unconverted, so line breaks and any byte order mark must match the
    // golden table as well.
    EXPECT_EQ(read_binary(out),
              read_binary(orvenil::testing::golden_path("golden_sonar_a+golden_sonar_b~sonar-csv.csv")));
}

TEST_F(ConvertTest, RouteGpxAppendsInputsInOrder) {
    const fs::path out = output_dir_ / "route.gpx";

    const RunResult result =
        run({"route-gpx", out.string(), input("golden_sonar_b.gpx"), input("golden_route_points.gpx")});

    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Маршрут сохранён: " + out.string() + "\n");
    // The expected route is built with the library itself: both inputs are parsed in the order
    // given on the command line and joined. Swapping them here or in the arguments would break the
    // comparison.
    std::vector<PointRecord> route = UniversalGPXParser::parse_gpx_file(gpx_dir / "golden_sonar_b.gpx");
    for (PointRecord& point : UniversalGPXParser::parse_gpx_file(gpx_dir / "golden_route_points.gpx")) {
        route.push_back(point);
    }
    // Two points from the first input and four from the second. It stops the test if the parser
    // lost points, which could otherwise go unnoticed when both sides lose the same ones.
    ASSERT_EQ(route.size(), 6u);
    // The document text is brought to the platform's line breaks first, because the file is
    // compared as raw bytes.
    EXPECT_EQ(read_binary(out), to_platform_line_breaks(GPXRouteExporter(route, "MyRoute").document_text()));
}

TEST_F(ConvertTest, RouteCsvHasAllPointsOfAllInputs) {
    const fs::path out = output_dir_ / "route.csv";

    // The input without points stands in the middle on purpose: route-csv passes over it as long
    // as another input has points. With no points at all it fails, as
    // FailuresExitOneAndWriteNothing checks.
    const RunResult result = run({"route-csv", out.string(), input("golden_route_points.gpx"),
                                  no_points_.string(), input("golden_sonar_a.gpx")});

    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Сохранено!\n");
    const std::string csv = read_binary(out);
    // The table begins with the three bytes of the UTF-8 byte order mark, and its lines end in
    // CRLF on every platform.
    const std::string head = "\xEF\xBB\xBF"
                             "name,lat,lon,depth,temperature,type\r\n";
    EXPECT_EQ(csv.rfind(head, 0), 0u) << csv;
    // Counts line endings, not lines, so the last row counts only if it too is closed by CRLF. The
    // search resumes two characters on, past the pair just found.
    std::size_t rows = 0;
    for (auto at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) {
        ++rows;
    }
    // One heading, four points of golden_route_points and four of golden_sonar_a make 9.
    EXPECT_EQ(rows, 1u + 4u + 4u);
}

// One way to fail. A filled err is compared whole; otherwise standard error must begin with
// err_start and go on with a reason.
struct FailureCase {
    const char* what;
    std::vector<std::string> args; // "OUT" stands for the output path
    std::string err;               // the whole of standard error; empty: only its start is given below
    std::string err_start;
    bool output_unwritable = false; // OUT: each unwritable target that only writing finds unwritable
};

// Every failure ends with status 1 and the tab's message, and leaves the output folder as it was: no new
// file, an old output file unchanged, no temporary file left behind.
TEST_F(ConvertTest, FailuresExitOneAndWriteNothing) {
    // The reason for a missing file is taken from the library's own exception, so the expected
    // text follows the system's wording instead of repeating it here.
    const std::string missing = (output_dir_ / "missing.gpx").string();
    std::string missing_reason;
    try {
        UniversalGPXParser::parse_gpx_file(missing);
    } catch (const FileError& error) {
        missing_reason = error.what();
    }
    // If the parser had not thrown, the expected messages below would be built around an empty
    // reason.
    ASSERT_FALSE(missing_reason.empty());

    const std::string sonar_a = input("golden_sonar_a.gpx");
    const std::string route_points = input("golden_route_points.gpx");
    // The sonar command names the failing input on a line of its own before the reason, while the
    // route commands give the reason alone. The failing input comes after a good one in some cases
    // and before it in another, so its place does not matter.
    const FailureCase cases[] = {
        {"sonar input missing",
         {"sonar-csv", "OUT", sonar_a, missing},
         "missing.gpx:\n" + missing_reason + "\n",
         ""},
        {"sonar input without points",
         {"sonar-csv", "OUT", sonar_a, no_points_.string()},
         "nopoints.gpx:\nНе удалось извлечь данные из GPX-файла\n",
         ""},
        {"route input missing", {"route-csv", "OUT", route_points, missing}, missing_reason + "\n", ""},
        {"route input missing (gpx)", {"route-gpx", "OUT", missing, route_points}, missing_reason + "\n", ""},
        {"route csv without points", {"route-csv", "OUT", no_points_.string()}, "Нет точек!\n", ""},
        {"route gpx without points",
         {"route-gpx", "OUT", no_points_.string(), no_points_.string()},
         "Нет точек для маршрута!\n",
         ""},
        // Writing fails after the inputs are read.
        {"sonar output unwritable", {"sonar-csv", "OUT", sonar_a}, "", "", true},
        {"route csv output unwritable", {"route-csv", "OUT", route_points}, "", "", true},
        {"route gpx output unwritable",
         {"route-gpx", "OUT", route_points},
         "",
         "Не удалось сохранить маршрут:\n",
         true},
    };
    // Created before any listing is taken, so the targets folder belongs to the state that must
    // stay unchanged.
    const orvenil::testing::UnwritableTargets targets(output_dir_ / "targets");
    std::vector<fs::path> unwritable;
    // Targets refused before writing are left to
    // RefusesOutputsThatAreNoWritableFilesBeforeReadingInputs. Here the inputs must be read first
    // and the failure come from the write.
    for (const orvenil::testing::UnwritableTarget& target : targets.all()) {
        if (!target.refused_before_writing()) {
            unwritable.push_back(target.path);
        }
    }
    // With no such target, the three unwritable cases would loop over nothing and pass.
    ASSERT_FALSE(unwritable.empty());
    const std::string old_content = "old output\r\n";
    for (const FailureCase& c : cases) {
        // An ordinary case runs with the single path "out", an unwritable one with each target
        // collected above.
        for (const fs::path& out : c.output_unwritable ? unwritable : std::vector{output_dir_ / "out"}) {
            for (const bool output_exists : {false, true}) {
                // An unwritable target is run once, with no old content put there and without
                // --overwrite.
                if (c.output_unwritable && output_exists) {
                    continue;
                }
                SCOPED_TRACE(std::string(c.what) + ", " + out.string() +
                             (output_exists ? ", output exists" : ", no output yet"));
                // Clears what the previous round left, since a case that ran with an existing
                // output leaves that file in place.
                fs::remove(out);
                if (output_exists) {
                    write_file_atomically(out, old_content);
                }
                // Taken after the old output is written, so that file is part of what must still
                // be there.
                const std::set<fs::path> before = output_dir_listing();
                std::vector<std::string> args = c.args;
                // The placeholder is replaced in a copy, because the case is used again for the
                // next path and for the round with an existing output.
                for (std::string& arg : args) {
                    if (arg == "OUT") {
                        arg = out.string();
                    }
                }
                // Without the option the program would stop with 2 at the existing file and not
                // reach the failure under test.
                if (output_exists) {
                    args.push_back("--overwrite");
                }

                const RunResult result = run(args);

                EXPECT_EQ(result.exit_code, 1);
                if (!c.err.empty()) {
                    EXPECT_EQ(result.err, c.err);
                } else {
                    EXPECT_EQ(result.err.rfind(c.err_start, 0), 0u) << result.err;
                    // Asks for more than the known beginning plus a line break. With an empty
                    // err_start, at least two characters are needed, so a bare line break is not
                    // taken for a reason.
                    EXPECT_GT(result.err.size(), c.err_start.size() + 1) << "the reason is missing";
                }
                EXPECT_EQ(result.out, "");
                EXPECT_EQ(output_dir_listing(), before);
                if (output_exists) {
                    // The listing compares names only, so a file truncated or rewritten in place
                    // would be noticed only here.
                    EXPECT_EQ(read_binary(out), old_content);
                }
            }
        }
    }
    targets.expect_untouched();
}

// Which way the boat goes. Logs with different values cross each other all over the lake, which
// gives the program places to compare their depths.
enum class Tracks { east_west, north_south };

// A round lake sounded along tracks 20 m apart: 10.5 m deep in the middle, 0.5 m at the shore, level_m deeper
// than that (a log taken at a higher water level); flat_depth, when given, replaces every depth.
std::string lake_gpx(Tracks tracks, double level_m, std::optional<double> flat_depth = std::nullopt) {
    // Length of one degree along a great circle of the Earth's equatorial radius, about 111319.5
    // m.
    const double metres_per_degree = 6378137.0 * 3.14159265358979323846 / 180.0;
    std::string gpx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" creator=\"test\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\">\n<trk><trkseg>\n";
    // Gives 60 parallel tracks at -590, -570 and so on to 590 m. None passes through the middle:
    // the nearest are 10 m to either side, so the deepest sounding is about 10.497 m, just under
    // 10.5.
    for (double across = -590.0; across < 600.0; across += 20.0) {
        for (double along = -600.0; along <= 600.0; along += 5.0) {
            // Only the axes are exchanged, so both directions sound the same round lake around the
            // same centre.
            const double x = tracks == Tracks::north_south ? across : along;
            const double y = tracks == Tracks::north_south ? along : across;
            const double r = std::hypot(x, y);
            // Cuts the square grid to the circle of the shore; the outer tracks are therefore
            // short.
            if (r > 600.0) {
                continue;
            }
            // The bottom is a paraboloid. With level_m at 0, the formula gives 10.5 m at r = 0,
            // 0.5 + 10 * 0.75 = 8 m at r = 300 and 0.5 m at r = 600. A flat_depth is used as it
            // is, without level_m added.
            const double depth =
                flat_depth ? *flat_depth : 0.5 + 10.0 * (1.0 - (r / 600.0) * (r / 600.0)) + level_m;
            // A degree of longitude is shorter by the cosine of the latitude, about 0.559 at 56
            // degrees, and without that factor the lake would be an ellipse. std::to_string keeps
            // six decimals, about 0.11 m in latitude, which is small beside the 5 m between
            // points.
            gpx += "<trkpt lat=\"" + std::to_string(56.0 + y / metres_per_degree) + "\" lon=\"" +
                   std::to_string(37.5 +
                                  x / (metres_per_degree * std::cos(56.0 * 3.14159265358979323846 / 180.0))) +
                   "\"><extensions><gpxtpx:TrackPointExtension><gpxtpx:depth>" + std::to_string(depth) +
                   "</gpxtpx:depth></gpxtpx:TrackPointExtension></extensions></trkpt>\n";
        }
    }
    return gpx + "</trkseg></trk>\n</gpx>\n";
}

// The lake most tests use. Given a flat depth it has a bottom without relief, for which contours
// exits with 1.
std::string bowl_lake_gpx(std::optional<double> flat_depth = std::nullopt) {
    return lake_gpx(Tracks::east_west, 0.0, flat_depth);
}

TEST_F(ConvertTest, ContoursWritesTheIsobathsInTheFormatOfItsExtension) {
    const fs::path lake = dir_ / "lake.gpx";
    write_file_atomically(lake, bowl_lake_gpx());
    // The capitals in lines.KML show that the extension is matched without regard to case.
    const struct {
        const char* name;
        const char* starts;
    } formats[] = {{"lines.gpx", "<?xml"}, {"lines.KML", "<?xml"}, {"lines.geojson", "{"}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.name);
        const fs::path out = output_dir_ / format.name;

        const RunResult result = run({"contours", out.string(), lake.string(), "--interval", "2"});

        ASSERT_EQ(result.exit_code, 0) << result.err;
        // Depths run from about 0.5 to 10.5 m, so a step of 2 m gives the isobaths 2, 4, 6, 8 and
        // 10, each one closed ring.
        EXPECT_EQ(result.out, "Изобаты: 5 линий через 2 м; отброшено 0 точек\n");
        EXPECT_EQ(read_binary(out).rfind(format.starts, 0), 0u);
    }
    // The program's own reader must accept the written GPX and find enough points in it for real
    // curves, not just a few corners.
    EXPECT_GT(UniversalGPXParser::parse_gpx_file(output_dir_ / "lines.gpx").size(), 100u);
}

TEST_F(ConvertTest, ContoursTakesTheOffsetAndLevelCorrections) {
    const fs::path lake = dir_ / "lake.gpx";
    write_file_atomically(lake, bowl_lake_gpx());
    const fs::path out = output_dir_ / "lines.gpx";
    // Draws isobaths every metre and tells which of the three deepest labels are in the file, a
    // plus or minus each for 9, 10 and 11 m. The greatest depth after corrections can be read from
    // that: "++-" means it lies between 10 and 11 m.
    const auto deepest_names = [&](std::vector<std::string> options) {
        std::vector<std::string> args = {"contours",   out.string(), lake.string(),
                                         "--interval", "1",          "--overwrite"};
        args.insert(args.end(), options.begin(), options.end());
        const RunResult result = run(args);
        // An ASSERT cannot be used in a lambda that returns a value, so a failed run is recorded
        // here and the comparison goes on.
        EXPECT_EQ(result.exit_code, 0) << result.err;
        const std::string gpx = read_binary(out);
        std::string found;
        for (const char* name : {"<name>9 м</name>", "<name>10 м</name>", "<name>11 м</name>"}) {
            found += gpx.find(name) == std::string::npos ? "-" : "+";
        }
        return found;
    };

    // The bowl is nearly 10.5 m deep, so 9 and 10 are drawn and 11 is not.
    EXPECT_EQ(deepest_names({}), "++-");
    EXPECT_EQ(deepest_names({"--max-gap", "auto"}), "++-") << "the default, said aloud";
    // An offset is added to the depths: 10.5 + 1 = 11.5 m, and the 11 m line appears.
    EXPECT_EQ(deepest_names({"--offset", "1"}), "+++");
    // A level correction is added to the input named before the equals sign: 10.5 - 1 = 9.5 m
    // leaves only the 9 m line. The file name is enough, although the input was given by its full
    // path.
    EXPECT_EQ(deepest_names({"--level", "lake.gpx=-1,0"}), "+--");
    // Both corrections add up, 10.5 + 0.5 + 0.5 = 11.5 m, and a number may be written with a comma
    // or a point.
    EXPECT_EQ(deepest_names({"--offset", "0,5", "--level", "lake.gpx=0.5", "--max-gap", "80"}), "+++");
}

// Logs taken at water levels 1.5 m apart draw false rings where their tracks interleave: the command says so
// and, with --level auto, fits them where their tracks cross.
TEST_F(ConvertTest, ContoursWarnsOfInputsAtDifferentLevelsAndLevelAutoFitsThem) {
    // The second log reads 1.5 m deeper at every place. The third has the same tracks as the
    // second but no shift, to show that crossing tracks alone cause no warning.
    write_file_atomically(dir_ / "ew.gpx", lake_gpx(Tracks::east_west, 0.0));
    write_file_atomically(dir_ / "ns.gpx", lake_gpx(Tracks::north_south, 1.5));
    write_file_atomically(dir_ / "ns_same.gpx", lake_gpx(Tracks::north_south, 0.0));
    const std::string status = "Изобаты: ";
    // Beginning of the line printed for an input whose level was estimated. The cases without auto
    // must not print it.
    const std::string estimate = "Поправка уровня для «";
    // With auto, the difference is split evenly when both levels are free: 0.75 m is added to the
    // first log and taken from the second. When ew.gpx is held at 0, ns.gpx takes the whole -1.5
    // m. The program runs in dir_, so the messages quote the inputs by the short names given here.
    expect_level_cases(
        dir_, {
                  {"two inputs 1.5 m apart",
                   {"ew.gpx", "ns.gpx"},
                   0,
                   {"Уровни файлов «ew.gpx» и «ns.gpx» расходятся на 1,5 м (по ", "), глубже в «ns.gpx»\n",
                    "--level auto"},
                   {status},
                   {estimate}},
                  {"the same two at one level", {"ew.gpx", "ns_same.gpx"}, 0, {}, {status}, {estimate}},
                  {"a correction given that fits them",
                   {"ew.gpx", "ns.gpx", "--level", "ns.gpx=-1,5"},
                   0,
                   {},
                   {status},
                   {}},
                  {"--level auto",
                   {"ew.gpx", "ns.gpx", "--level", "auto"},
                   0,
                   {},
                   {"Поправка уровня для «ew.gpx» по пересечениям: 0,75 м (по ",
                    "Поправка уровня для «ns.gpx» по пересечениям: -0,75 м (по ", status},
                   {}},
                  {"--level auto beside a level given",
                   {"ew.gpx", "--level", "auto", "ns.gpx", "--level", "ew.gpx=0"},
                   0,
                   {},
                   {"Поправка уровня для «ns.gpx» по пересечениям: -1,5 м (по ", status},
                   {"«ew.gpx» по пересечениям"}},
              });
}

// Each season's log is called Current.gpx: the inputs are told apart by their paths as given.
TEST_F(ConvertTest, ContoursNamesInputsThatShareAFileNameByTheirPaths) {
    // Two folders with the same file name in each, so that the name alone cannot tell which log is
    // meant.
    fs::create_directories(dir_ / "2023");
    fs::create_directories(dir_ / "2024");
    write_file_atomically(dir_ / "2023" / "Current.gpx", lake_gpx(Tracks::east_west, 0.0));
    write_file_atomically(dir_ / "2024" / "Current.gpx", lake_gpx(Tracks::north_south, 1.5));
    // The bare file name fits both inputs and is refused as wrong usage, with both paths listed. A
    // path in another spelling is accepted when it leads to one of the inputs:
    // ./2023/../2024/Current.gpx is the second. The correction of -1.5 m then cancels the shift,
    // so no warning may appear.
    expect_level_cases(
        dir_, {
                  {"warned by path",
                   {"2023/Current.gpx", "2024/Current.gpx"},
                   0,
                   {"Уровни файлов «2023/Current.gpx» и «2024/Current.gpx» расходятся на 1,5 м (по "},
                   {},
                   {}},
                  {"a level for the shared file name",
                   {"2023/Current.gpx", "2024/Current.gpx", "--level", "Current.gpx=-1,5"},
                   2,
                   {"--level names Current.gpx", "2023/Current.gpx", "2024/Current.gpx"},
                   {},
                   {"Изобаты"}},
                  {"a level for one path as given",
                   {"2023/Current.gpx", "2024/Current.gpx", "--level", "2024/Current.gpx=-1,5"},
                   0,
                   {},
                   {"Изобаты"},
                   {}},
                  {"a level for the same file spelled otherwise",
                   {"2023/Current.gpx", "2024/Current.gpx", "--level", "./2023/../2024/Current.gpx=-1,5"},
                   0,
                   {},
                   {"Изобаты"},
                   {}},
                  {"--level auto",
                   {"2023/Current.gpx", "2024/Current.gpx", "--level", "auto"},
                   0,
                   {},
                   {"Поправка уровня для «2024/Current.gpx» по пересечениям: -0,75 м"},
                   {}},
              });
}

// The inputs are read at once; the failure reported is the first in the order they were given.
TEST_F(ConvertTest, ContoursReportsTheFirstInputThatFailsInInputOrder) {
    const fs::path lake = dir_ / "lake.gpx";
    write_file_atomically(lake, bowl_lake_gpx());
    const std::string missing = (dir_ / "missing.gpx").string();
    const std::string out = (output_dir_ / "lines.gpx").string();
    // Both cases hold the same good lake and the same two bad inputs, with only the bad ones
    // swapped. The message must follow the order of the arguments, not whichever reading ends
    // first.
    const struct {
        std::vector<std::string> args;
        const char* reported;
        const char* unreported;
    } cases[] = {
        {{"contours", out, lake.string(), no_points_.string(), missing}, "nopoints.gpx:", "missing.gpx"},
        {{"contours", out, lake.string(), missing, no_points_.string()}, "missing.gpx:", "nopoints.gpx"},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.reported);
        const RunResult result = run(failure.args);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.err.rfind(failure.reported, 0), 0u) << result.err;
        EXPECT_EQ(result.err.find(failure.unreported), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        // Only the file SetUp() made may be there; the lake lies in dir_, outside this listing.
        EXPECT_EQ(output_dir_listing(), std::set<fs::path>{"nopoints.gpx"});
    }
}

// The chart goes through the contours options and mkgmap; one run, since mkgmap takes seconds.
TEST_F(ConvertTest, ChartWritesAGarminMapOfTheIsobaths) {
    const fs::path lake = dir_ / "lake.gpx";
    write_file_atomically(lake, bowl_lake_gpx());
    const fs::path out = output_dir_ / "lake.img";

    const RunResult result =
        run({"chart", out.string(), lake.string(), "--interval", "2", "--name", "Озеро"});

    ASSERT_EQ(result.exit_code, 0) << result.err;
    // The chart command first prints the same summary as contours, then its own line with the path
    // and the number of maps.
    EXPECT_EQ(result.out, "Изобаты: 5 линий через 2 м; отброшено 0 точек\nКарта для прибора записана в " +
                              out.string() + " (карт в файле: 1)\n");
    // A map image carries this signature at offset 16. On a shorter file substr() throws, which
    // fails the test too.
    EXPECT_EQ(read_binary(out).substr(0x10, 6), "DSKIMG");
}

TEST_F(ConvertTest, ChartRefusesWrongUsageAndAMissingMkgmapWritingNothing) {
    const fs::path lake = dir_ / "lake.gpx";
    write_file_atomically(lake, bowl_lake_gpx());
    const std::string out = (output_dir_ / "lake.img").string();
    // In turn: an extension that is not a chart's, an unknown option, an interval of zero and no
    // input at all.
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"chart", (output_dir_ / "lake.gpx").string(), lake.string()},
                                               {"chart", out, lake.string(), "--merge"},
                                               {"chart", out, lake.string(), "--interval", "0"},
                                               {"chart", out}}) {
        SCOPED_TRACE(args.back());
        const RunResult result = run(args);
        EXPECT_EQ(result.exit_code, 2);
        // The first line gives the reason, and the usage text must start right after its line
        // break. Searching backwards from that position finds a match there or earlier, so
        // equality pins it to the start of the second line.
        EXPECT_EQ(result.err.rfind(usage_start, result.err.find('\n') + 1), result.err.find('\n') + 1)
            << result.err;
    }
#ifndef _WIN32
    // Only absolute folders of PATH are searched: a relative one holding mkgmap does not count.
    const RunResult missing =
        run({"PATH=" + output_dir_.string() + ":.", ORVENIL_CONVERT_EXE, "chart", out, lake.string()},
            "/usr/bin/env");
    // env changes PATH for this run alone. A missing helper program is a failure with status 1,
    // not wrong usage, since the arguments themselves are right.
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("Не найдена программа mkgmap"), std::string::npos) << missing.err;
#endif
    // Covers the refused runs above as well, as none of them may leave a chart.
    EXPECT_TRUE(output_dir_listing().count("lake.img") == 0);
}

// The contours command is loaded from beside the program; a program copied away without it must say so.
TEST_F(ConvertTest, ContoursWithoutItsModuleFailsAndTheOtherCommandsStillWork) {
    const fs::path lake = dir_ / "lake.gpx";
    write_file_atomically(lake, bowl_lake_gpx());
    // filename() keeps the extension an executable has on Windows. Only the program is copied, so
    // the folder it runs from has no contours module.
    const fs::path alone = output_dir_ / fs::path(ORVENIL_CONVERT_EXE).filename();
    fs::copy_file(ORVENIL_CONVERT_EXE, alone);
    const fs::path out = output_dir_ / "lines.gpx";

    const RunResult contours = run({"contours", out.string(), lake.string()}, alone.string());
    const RunResult table =
        run({"sonar-csv", (output_dir_ / "table.csv").string(), lake.string()}, alone.string());

    EXPECT_EQ(contours.exit_code, 1);
    EXPECT_NE(contours.err.find("the contours command could not load"), std::string::npos) << contours.err;
    EXPECT_FALSE(fs::exists(out));
    // The same copy still writes a table, so the missing module matters only to the command that
    // needs it.
    EXPECT_EQ(table.exit_code, 0) << table.err;
}

// A forgotten OUT leaves the first input as it was: an existing OUT is replaced only with --overwrite, and
// without it every command stops with 2 before it reads any input (a missing one is never reported).
TEST_F(ConvertTest, AnExistingOutIsReplacedOnlyWithOverwrite) {
    // The first log takes the place of OUT, as when a user lists only inputs.
    const fs::path trip1 = output_dir_ / "trip1.gpx";
    const fs::path trip2 = output_dir_ / "trip2.gpx";
    write_file_atomically(trip1, bowl_lake_gpx());
    write_file_atomically(trip2, bowl_lake_gpx(4.0));
    const std::string log = read_binary(trip1);
    const std::string missing = (output_dir_ / "missing.gpx").string();
    for (const std::string command : {"sonar-csv", "route-csv", "route-gpx", "contours"}) {
        // The second run with each command names a file that does not exist. Status 2 with the
        // same message, instead of 1 and a read error, shows that OUT is checked before the
        // inputs.
        for (const std::string& second : {trip2.string(), missing}) {
            SCOPED_TRACE(command + " " + second);
            const RunResult result = run({command, trip1.string(), second});
            EXPECT_EQ(result.exit_code, 2);
            EXPECT_EQ(result.err.rfind("orvenil-convert: OUT " + trip1.string() +
                                           " exists; give --overwrite to replace it\n" + usage_start,
                                       0),
                      0u)
                << result.err;
            EXPECT_EQ(result.out, "");
            // The first log must be unchanged byte for byte, since it is what a forgotten OUT
            // would destroy.
            EXPECT_EQ(read_binary(trip1), log);
        }
    }

    // The option counts wherever it stands after the command's name.
    const fs::path table = output_dir_ / "table.csv";
    const std::string sonar_a = input("golden_sonar_a.gpx");
    // The option stands before OUT, between OUT and the input, after the input, and before another
    // option with a value.
    const std::vector<std::vector<std::string>> replacing = {
        {"sonar-csv", "--overwrite", table.string(), sonar_a},
        {"sonar-csv", table.string(), "--overwrite", sonar_a},
        {"route-csv", table.string(), sonar_a, "--overwrite"},
        {"contours", (output_dir_ / "trip1.gpx").string(), trip2.string(), "--overwrite", "--interval", "2"},
    };
    for (const auto& args : replacing) {
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args[2]);
        // Puts an old table back before each run, so that every table command really has a file to
        // replace.
        write_file_atomically(table, "old");
        const RunResult result = run(args);
        // The contours case reads trip2.gpx, which is 4 m deep everywhere and has no isobaths, so
        // it fails with 1. That it is not 2 shows that --overwrite was accepted.
        EXPECT_EQ(result.exit_code, args[0] == "contours" ? 1 : 0) << result.err;
        if (args[0] != "contours") {
            EXPECT_NE(read_binary(table), "old");
        }
    }
}

// OUT naming an input is refused with 2 even with --overwrite, however it is spelled: the files themselves
// are compared.
TEST_F(ConvertTest, AnOutThatIsAnInputIsRefusedEvenWithOverwrite) {
    const fs::path trip = output_dir_ / "trip.gpx";
    write_file_atomically(trip, bowl_lake_gpx());
    const std::string log = read_binary(trip);
    // Ways to write one path. The relative ones hold because the program is started in
    // output_dir_.
    std::vector<std::pair<const char*, std::string>> spellings = {
        {"the same path", "trip.gpx"},
        {"./path", "./trip.gpx"},
        {"the absolute path", trip.string()},
        {"../folder/path", "../" + output_dir_.filename().string() + "/trip.gpx"},
        {"doubled slashes", output_dir_.string() + "//trip.gpx"},
    };
    // A hard link is another name for the same file, which no tidying of the path could reveal.
    fs::create_hard_link(trip, output_dir_ / "hard.gpx");
    spellings.emplace_back("a hard link", "hard.gpx");
#ifndef _WIN32
    // The link's target is relative to the folder of the link itself, so it points to the trip
    // beside it.
    fs::create_symlink("trip.gpx", output_dir_ / "link.gpx");
    spellings.emplace_back("a symbolic link", "link.gpx");
#endif
    // Every spelling with one command, and every command with one spelling: they share one check.
    std::vector<std::pair<std::string, std::string>> runs;
    for (const auto& [what, out] : spellings) {
        runs.emplace_back("sonar-csv", out);
    }
    // The hard link is used here because its name has nothing in common with the input's.
    for (const std::string command : {"route-csv", "route-gpx", "contours"}) {
        runs.emplace_back(command, "hard.gpx");
    }
    for (const auto& [command, out] : runs) {
        SCOPED_TRACE(command + " " + out);
        const RunResult result =
            run({command, "--overwrite", out, "trip.gpx"}, ORVENIL_CONVERT_EXE, output_dir_);
        EXPECT_EQ(result.exit_code, 2);
        // The message repeats OUT as the user spelled it, not a resolved path.
        EXPECT_EQ(result.err.rfind("orvenil-convert: OUT " + out + " is the input trip.gpx", 0), 0u)
            << result.err;
        EXPECT_EQ(read_binary(trip), log);
    }
}

#ifndef _WIN32
// Under a file-size limit (`ulimit -f`) a write fails as any other: the usual message, exit 1, and no file
// left behind, not even the hidden temporary one.
TEST_F(ConvertTest, AFileSizeLimitIsAFailureWithItsMessage) {
    // The bowl holds about 11,300 soundings, so a table of them goes far beyond the limit.
    const fs::path lake = dir_ / "lake.gpx";
    write_file_atomically(lake, bowl_lake_gpx());
    // sh -c takes the first argument after the script as $0 and the rest as $@, so the program
    // becomes $0. The limit is set in that shell only and passes to the program through exec; the
    // test itself is not limited.
    const std::string limited = "ulimit -f 16 && exec \"$0\" \"$@\""; // 8 KB
    const std::set<fs::path> before = output_dir_listing();
    for (const std::string command : {"sonar-csv", "contours"}) {
        SCOPED_TRACE(command);
        const fs::path out = output_dir_ / (command == "contours" ? "lines.gpx" : "table.csv");

        const RunResult result =
            run({"-c", limited, ORVENIL_CONVERT_EXE, command, out.string(), lake.string()}, "sh");

        EXPECT_EQ(result.exit_code, 1);
        // Writing past the limit raises SIGXFSZ, which by default kills the process. An exit with
        // 1 and the system's text for EFBIG shows that the write came back as an ordinary error.
        EXPECT_EQ(result.err, "Не удалось записать файл «" + out.string() +
                                  "»: " + std::generic_category().message(EFBIG) + "\n");
        EXPECT_EQ(output_dir_listing(), before);
    }
}
#endif

#ifdef __linux__
// Without /proc the program cannot know its own folder; a module of the same name on the library path must
// not run in its place. /proc is hidden in a mount namespace of the test's own.
TEST_F(ConvertTest, ContoursWithoutTheProgramsFolderLoadsNoModuleFromTheLibraryPath) {
    // An empty tmpfs mounted over /proc hides /proc/self/exe. As above, $0 and $@ carry the
    // command to run afterwards.
    const std::string hide_proc = "mount -t tmpfs none /proc && exec \"$0\" \"$@\"";
    // A trial run: unshare -rm makes a user and a mount namespace, so the mount stays invisible to
    // the rest of the machine. It gives 0 only when /proc/self/exe is really gone; a missing
    // unshare or a refused mount gives another status, and the test is skipped.
    if (run({"-rm", "sh", "-c", hide_proc, "test", "!", "-e", "/proc/self/exe"}, "unshare").exit_code != 0) {
        GTEST_SKIP() << "this machine lets the test make no namespace of its own";
    }
    const fs::path lake = dir_ / "lake.gpx";
    write_file_atomically(lake, bowl_lake_gpx());
    const fs::path planted = dir_ / "planted";
    fs::create_directories(planted);
    const fs::path module = fs::path(ORVENIL_CONVERT_EXE).parent_path() / ORVENIL_CONTOURS_MODULE_NAME;
    // The planted copy is the real module. If the loader took it from LD_LIBRARY_PATH, contours
    // would work and write the file, and the checks below would fail.
    fs::copy_file(module, planted / module.filename());
    const fs::path out = output_dir_ / "lines.gpx";

    // The sanitizers' leak check needs /proc at the end; the run is about what gets loaded.
    const RunResult result =
        run({"LD_LIBRARY_PATH=" + planted.string(), "ASAN_OPTIONS=detect_leaks=0", "unshare", "-rm", "sh",
             "-c", hide_proc, ORVENIL_CONVERT_EXE, "contours", out.string(), lake.string()},
            "env");

    // The variables set by env pass through unshare and sh to the program, so the planted folder
    // was on its library path when it refused.
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("the program's own folder is unknown"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(out));
}
#endif

TEST_F(ConvertTest, ContoursFailuresWriteNothing) {
    const fs::path flat = dir_ / "flat.gpx";
    write_file_atomically(flat, bowl_lake_gpx(4.0));
    const fs::path lake = dir_ / "lake.gpx";
    write_file_atomically(lake, bowl_lake_gpx());
    const std::string out = (output_dir_ / "lines.gpx").string();
    // Status 2 is for what the arguments alone show to be wrong; status 1 is for what only the
    // data reveal. The interval of 1e-19 is such a case: it is positive, but just under 10 m of
    // depth divided by it gives about 9.99e19 lines, more than a 64-bit integer holds, hence the
    // "e+19" in the message.
    const struct {
        const char* name;
        std::vector<std::string> args;
        int exit_code;
        const char* says;
    } cases[] = {
        {"all depths equal", {"contours", out, flat.string()}, 1, "Все глубины одинаковы (4 м)"},
        {"a file without points",
         {"contours", out, lake.string(), no_points_.string()},
         1,
         "Не удалось извлечь данные из GPX-файла"},
        {"an interval of zero", {"contours", out, lake.string(), "--interval", "0"}, 2, "больше нуля"},
        {"a length that is no number", {"contours", out, lake.string(), "--max-gap", "far"}, 2, "--max-gap"},
        {"a level for no input", {"contours", out, lake.string(), "--level", "other.gpx=1"}, 2, "other.gpx"},
        {"an option without its value", {"contours", out, lake.string(), "--offset"}, 2, "--offset"},
        {"an offset no transducer has",
         {"contours", out, lake.string(), "--offset", "1e300"},
         2,
         "Смещение датчика должно быть от -100 до 100 м."},
        {"a level correction beyond 100 m",
         {"contours", out, lake.string(), "--level", "lake.gpx=-100,5"},
         2,
         "Поправка уровня для «lake.gpx» должна быть от -100 до 100 м."},
        {"an interval too small to count its lines",
         {"contours", out, lake.string(), "--interval", "1e-19"},
         1,
         "e+19 изобат, больше 1000: возьмите интервал крупнее."},
        {"an output of no known kind",
         {"contours", (output_dir_ / "lines.csv").string(), lake.string()},
         2,
         ".geojson"},
        {"no input", {"contours", out}, 2, "usage: "},
    };
    for (const auto& failure : cases) {
        SCOPED_TRACE(failure.name);
        const RunResult result = run(failure.args);
        EXPECT_EQ(result.exit_code, failure.exit_code);
        EXPECT_NE(result.err.find(failure.says), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        // The inputs lie in dir_, so the empty log from SetUp() is the only name expected here.
        EXPECT_EQ(output_dir_listing(), std::set<fs::path>{"nopoints.gpx"});
    }
}

// An output that saving would refuse is refused before any input is read (a missing input is never
// reported), with exit 1, the reason on standard error and nothing written.
TEST_F(ConvertTest, RefusesOutputsThatAreNoWritableFilesBeforeReadingInputs) {
    const orvenil::testing::UnwritableTargets targets(output_dir_ / "targets");
    const std::set<fs::path> before = output_dir_listing();
    // If an input were read first, the message would name this file instead of the reason OUT is
    // refused.
    const std::string missing = (output_dir_ / "missing.gpx").string();
    for (const orvenil::testing::UnwritableTarget& target : targets.all()) {
        if (!target.refused_before_writing()) {
            continue; // only writing finds it unwritable: FailuresExitOneAndWriteNothing tries it
        }
        for (const std::string command : {"sonar-csv", "route-csv", "route-gpx"}) {
            SCOPED_TRACE(target.what + ", " + command);
            const RunResult result = run({command, target.path.string(), missing});
            EXPECT_EQ(result.exit_code, 1);
            // Only route-gpx puts its heading before the reason, as it does when the write itself
            // fails.
            EXPECT_EQ(result.err, (command == "route-gpx" ? "Не удалось сохранить маршрут:\n" : "") +
                                      target.refusal_message() + "\n");
            EXPECT_EQ(result.out, "");
        }
    }
    EXPECT_EQ(output_dir_listing(), before);
    // The listing sees the targets folder as a single name, so what lies inside it needs this
    // check of its own.
    targets.expect_untouched();
}

// The lake-bottom commands refuse such an OUT as the table commands do: at once, with its reason and status
// 1, with or without --overwrite, before the inputs are read and the bottom computed.
TEST_F(ConvertTest, TheBottomCommandsRefuseAnOutThatCannotBeWrittenBeforeReadingInputs) {
    const std::string missing = (output_dir_ / "missing.gpx").string();
    // Each folder has an extension its command accepts, so the name of OUT gives no ground for
    // refusal and only its being a folder remains.
    for (const std::string name : {"folder.gpx", "folder.img"}) {
        const fs::path folder = output_dir_ / name;
        fs::create_directory(folder);
        const std::string command = name == "folder.gpx" ? "contours" : "chart";
        for (const bool overwrite : {false, true}) {
            SCOPED_TRACE(command + (overwrite ? " --overwrite" : ""));
            std::vector<std::string> args = {command, folder.string(), missing};
            if (overwrite) {
                args.push_back("--overwrite");
            }
            const RunResult result = run(args);
            // An existing file without --overwrite would give 2. A folder gives 1 either way, so
            // this check comes before the question of overwriting.
            EXPECT_EQ(result.exit_code, 1);
            EXPECT_EQ(result.err,
                      "Не удалось записать файл «" + folder.string() + "»: это папка, а не файл\n");
            EXPECT_EQ(result.out, "");
        }
    }
}

#ifndef _WIN32
// A device is refused as an input, named, before anything is read from it; a FIFO is read as a file is.
TEST_F(ConvertTest, ADeviceIsNoInputAndAFifoIs) {
    const fs::path out = output_dir_ / "table.csv";
    for (const std::string command : {"sonar-csv", "route-csv", "route-gpx"}) {
        SCOPED_TRACE(command);
        // /dev/zero has no end, so a program that began to read it would not finish. It follows a
        // good input, and still no table may appear.
        const RunResult result = run({command, out.string(), input("golden_sonar_a.gpx"), "/dev/zero"});
        EXPECT_EQ(result.exit_code, 1);
        // Searched for rather than compared whole, because sonar-csv puts the name of the input
        // before the reason.
        EXPECT_NE(result.err.find("Не удалось открыть файл «/dev/zero»: это устройство, а не файл\n"),
                  std::string::npos)
            << result.err;
        EXPECT_FALSE(fs::exists(out));
    }

    const fs::path fifo = output_dir_ / "fifo.gpx";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a fifo for writing blocks until someone opens it for reading, and run() blocks until
    // the program ends. The writer therefore needs a thread of its own.
    std::thread writer(
        [&] { std::ofstream(fifo, std::ios::binary) << read_binary(input("golden_sonar_a.gpx")); });
    // No --overwrite is needed, as the refused runs above left no table. A fifo gives its bytes
    // only once, so the count of 4 also shows that they were all kept from a single pass.
    const RunResult result = run({"sonar-csv", out.string(), fifo.string()});
    // Returns once the program has opened the fifo and the writer has finished; a thread still
    // joinable at the end of the test would terminate the process.
    writer.join();
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "Успешно: 4 точек из 1 файлов\n");
}

TEST_F(ConvertTest, WritesThroughALinkAndKeepsIt) {
    const fs::path table = output_dir_ / "table.csv";
    write_file_atomically(table, "old");
    fs::create_symlink("table.csv", output_dir_ / "link.csv");

    const RunResult result = run({"sonar-csv", "--overwrite", (output_dir_ / "link.csv").string(),
                                  input("golden_sonar_a.gpx"), input("golden_sonar_b.gpx")});

    ASSERT_EQ(result.exit_code, 0) << result.err;
    // symlink_status() looks at the link itself. Replacing a file by renaming a new one onto the
    // given path would turn the link into a regular file, so both halves are checked: the link
    // remains, and the table it points to has the new content.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(output_dir_ / "link.csv")));
    EXPECT_EQ(read_binary(table),
              read_binary(orvenil::testing::golden_path("golden_sonar_a+golden_sonar_b~sonar-csv.csv")));
}
#endif

} // namespace
} // namespace orvenil
