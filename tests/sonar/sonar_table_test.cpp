/*
 * Follows sonar points from GPX files to a CSV file: each file is parsed into its own table, the
 * tables are joined, and the result is written and compared byte for byte. Most cases build the
 * table by hand, so that they test the writer alone. The rest cover the failures of reading and
 * writing and the texts shown to the user.
 */
#include "sonar/core/sonar_table.h"

#include "gpx/file_io.h"
#include "support/golden_file.h"
#include "support/temp_dir.h"
#include "support/unwritable_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvenil {
namespace {

using orvenil::testing::expect_matches_golden;
using orvenil::testing::read_binary;

const std::filesystem::path gpx_dir = std::filesystem::path(ORVENIL_TEST_DATA_DIR) / "gpx";
// The UTF-8 byte order mark, which the writer puts before the header even when there are no rows.
const std::string bom = "\xEF\xBB\xBF";
const std::string header = "name,latitude,longitude,depth,temperature,type,source_file\r\n";

class SonarTableTest : public orvenil::testing::TempDirTest {
protected:
    // Reads the file back as raw bytes, so that the mark and the \r\n line ends take part in the
    // comparison. Each call writes to the same out.csv, so a test that calls it in a loop also
    // relies on the new table replacing the old one.
    std::string written(const SonarTable& table) {
        const std::filesystem::path out = dir_ / "out.csv";
        write_sonar_csv(table, out);
        return read_binary(out);
    }
};

TEST_F(SonarTableTest, GoldenTwoFiles) {
    std::vector<SonarFileTable> files;
    files.push_back(parse_sonar_gpx(gpx_dir / "golden_sonar_a.gpx"));
    files.push_back(parse_sonar_gpx(gpx_dir / "golden_sonar_b.gpx"));
    // Only the file name is kept, without its directory. These checks stand before the join
    // because it takes the list by move.
    EXPECT_EQ(files[0].source_file, "golden_sonar_a.gpx");
    EXPECT_EQ(files[0].points.size(), 4u);
    EXPECT_EQ(files[1].points.size(), 2u);

    const SonarTable table = join_sonar_tables(std::move(files));

    EXPECT_EQ(table.row_count(), 6u);
    expect_matches_golden(written(table), "golden_sonar_a+golden_sonar_b~sonar-csv.csv");
}

// One point and the exact line it must give, line end included; the mark and the header are added
// by the test.
struct RowCase {
    const char* what;
    PointRecord point;
    std::string row;
};

TEST_F(SonarTableTest, RowValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 37.0000005 has no exact double and the nearest one lies just below the half, so it gives
    // 37.000000, while 55.1234567 rounds up to 55.123457. Not-a-number leaves a field empty
    // whatever its sign, but infinities are written out. A minus sign survives rounding to zero.
    const RowCase cases[] = {
        {"six decimals, rounded from the exact binary value",
         PointRecord::read("P", 55.1234567, 37.0000005, 4.0, 12.25, PointKind::trkpt),
         "P,55.123457,37.000000,4.000000,12.250000,trkpt,f.gpx\r\n"},
        {"no value and not-a-number are empty fields",
         PointRecord::read("P", 1, 2, std::nullopt, nan, PointKind::wpt),
         "P,1.000000,2.000000,,,wpt,f.gpx\r\n"},
        {"not-a-number coordinates are empty too",
         PointRecord::read("P", nan, -nan, 0.0, -0.0, PointKind::wpt),
         "P,,,0.000000,-0.000000,wpt,f.gpx\r\n"},
        {"infinities", PointRecord::read("P", 1, 2, inf, -inf, PointKind::rtept),
         "P,1.000000,2.000000,inf,-inf,rtept,f.gpx\r\n"},
        {"tiny negative keeps its sign",
         PointRecord::read("P", -0.0000004, 1e20, std::nullopt, std::nullopt, PointKind::wpt),
         "P,-0.000000,100000000000000000000.000000,,,wpt,f.gpx\r\n"},
        {"names quoted only when needed",
         PointRecord::read("a,b \"c\"", 1, 2, std::nullopt, std::nullopt, PointKind::wpt),
         "\"a,b \"\"c\"\"\",1.000000,2.000000,,,wpt,f.gpx\r\n"},
        {"line breaks in names are quoted",
         PointRecord::read("a\nb\rc", 1, 2, std::nullopt, std::nullopt, PointKind::wpt),
         "\"a\nb\rc\",1.000000,2.000000,,,wpt,f.gpx\r\n"},
        {"empty name", PointRecord::read("", 1, 2, std::nullopt, std::nullopt, PointKind::wpt),
         ",1.000000,2.000000,,,wpt,f.gpx\r\n"},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Comparing the whole file also shows that nothing follows the row.
        EXPECT_EQ(written(SonarTable{{SonarFileTable{"f.gpx", {c.point}}}}), bom + header + c.row);
    }
}

TEST_F(SonarTableTest, FileNamesNeedingQuotesAreQuoted) {
    // The {} arguments are a missing depth and a missing temperature.
    const SonarTable table{
        {SonarFileTable{"a,b.gpx", {PointRecord::read("P", 1, 2, {}, {}, PointKind::wpt)}}}};
    EXPECT_EQ(written(table), bom + header + "P,1.000000,2.000000,,,wpt,\"a,b.gpx\"\r\n");
}

TEST_F(SonarTableTest, EmptyTableIsHeaderOnly) {
    EXPECT_EQ(written(SonarTable{}), bom + header);
    // A file without points adds no row of its own, not even one with its name.
    EXPECT_EQ(written(SonarTable{{SonarFileTable{"empty.gpx", {}}}}), bom + header);
}

// Several megabytes go out through the buffer in pieces: no row may be lost, doubled or cut at a flush.
TEST_F(SonarTableTest, LargeTableStreamsEveryRowOnce) {
    // The row takes 57 bytes in UTF-8, so 80000 of them make 4,560,000 bytes, above the 3 MiB
    // asserted below. As 57 is odd, a buffer with a power-of-two size would fill up in the middle
    // of a row.
    const std::string row = "Точка,55.123457,37.654321,12.500000,,trkpt,big.gpx\r\n";
    const std::size_t rows_per_block = 40000;
    SonarTable table;
    for (int block = 0; block < 2; ++block) {
        // Two entries with the same file name: both must be written in full, one after the other.
        table.files.push_back(SonarFileTable{
            "big.gpx",
            std::vector<PointRecord>(rows_per_block, PointRecord::read("Точка", 55.1234567, 37.6543211, 12.5,
                                                                       {}, PointKind::trkpt))});
    }

    const std::string bytes = written(table);

    ASSERT_GT(bytes.size(), std::size_t{3} << 20);
    std::string expected = bom + header;
    for (std::size_t i = 0; i < 2 * rows_per_block; ++i) {
        expected += row;
    }
    // EXPECT_EQ would print both strings of several megabytes on failure; the sizes are enough to
    // tell a lost row from a changed one.
    EXPECT_TRUE(bytes == expected) << "sizes " << bytes.size() << " and " << expected.size();
}

TEST_F(SonarTableTest, UnwritableTargetThrowsFileError) {
    const orvenil::testing::UnwritableTargets targets(dir_ / "targets");
    for (const orvenil::testing::UnwritableTarget& target : targets.all()) {
        SCOPED_TRACE(target.what);
        EXPECT_THROW(write_sonar_csv(SonarTable{}, target.path), FileError);
    }
    // A write that fails must also leave what was at the target as it was.
    targets.expect_untouched();
}

TEST_F(SonarTableTest, FileWithoutPointsFails) {
    const std::filesystem::path path = dir_ / "empty.gpx";
    // Well-formed GPX with a named track but no point in it, so the failure comes from the lack of
    // data and not from the XML.
    write_file_atomically(path,
                          "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><trk><name>x</name></trk></gpx>\n");
    try {
        parse_sonar_gpx(path);
        // Reached only when parsing returns normally; without it the test would pass with no
        // exception at all.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Не удалось извлечь данные из GPX-файла");
    }
}

TEST_F(SonarTableTest, ReaderFailurePassesThrough) {
    // A file that can't be read keeps its own error type instead of turning into the "no data"
    // message above.
    EXPECT_THROW(parse_sonar_gpx(dir_ / "missing.gpx"), FileError);
}

TEST(SonarTextsTest, SuccessAndFileErrorTexts) {
    EXPECT_EQ(sonar_success_text(25, 2), "Успешно: 25 точек из 2 файлов");
    // Of the whole path only the last part, Яма.gpx, appears in the text.
    EXPECT_EQ(sonar_file_error_text(std::filesystem::path("dir") / "sub" / std::filesystem::path(u8"Яма.gpx"),
                                    "нет доступа"),
              "Яма.gpx:\nнет доступа");
}

} // namespace
} // namespace orvenil
