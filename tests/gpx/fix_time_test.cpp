/*
 * Checks how parse_fix_time turns a time text into seconds since 1970 in UTC. One table holds
 * texts that must give a time, the other texts that must give std::nullopt. The two lie close
 * together: +0300 and +03 are accepted while +030 and +3:00 are not, so a parser that grows laxer
 * or stricter fails one of the tests.
 */
#include "gpx/fix_time.h"

#include <gtest/gtest.h>

#include <string_view>

namespace orvenil {
namespace {

// Seconds since 1970-01-01 UTC as `date -u -d TIME +%s` gives them.
constexpr double june_1_2024_10_utc = 1717236000;
// 10:00 at +03:00 is 07:00 UTC, so the offset is subtracted: 1717236000 - 3 * 3600 = 1717225200.
constexpr double june_1_2024_07_utc = 1717225200;
// 10:00 at -03:30 is 13:30 UTC. The sign covers the minutes as well as the hours: 1717236000 +
// 12600 = 1717248600.
constexpr double june_1_2024_13_30_utc = 1717248600;

struct Accepted {
    std::string_view text;
    double seconds;
};

TEST(FixTime, ReadsTheTimesUnitsAndProgramsWrite) {
    const Accepted cases[] = {
        {"2024-06-01T10:00:00Z", june_1_2024_10_utc},
        {"2024-06-01T10:00:00.200Z", june_1_2024_10_utc + 0.2}, // 5 Hz logs
        {"2024-06-01T10:00:00.123456789Z", june_1_2024_10_utc + 0.123456789},
        {"2024-06-01T10:00:00", june_1_2024_10_utc}, // no zone: UTC
        {"2024-06-01T10:00:00.5", june_1_2024_10_utc + 0.5},
        {"2024-06-01T10:00:00+03:00", june_1_2024_07_utc},
        {"2024-06-01T10:00:00+0300", june_1_2024_07_utc},
        {"2024-06-01T10:00:00+03", june_1_2024_07_utc},
        {"2024-06-01T10:00:00.200+03:00", june_1_2024_07_utc + 0.2},
        {"2024-06-01T10:00:00-03:30", june_1_2024_13_30_utc},
        {"2024-06-01T10:00:00+00:00", june_1_2024_10_utc},
        {"2024-06-01t10:00:00z", june_1_2024_10_utc},
        {" \t\r\n2024-06-01T10:00:00Z\n  ", june_1_2024_10_utc},
        {"2025-01-01T01:00:00+03:00", 1735682400}, // back into the year before
        {"1970-01-01T00:00:00Z", 0},
        {"1969-12-31T23:59:59Z", -1},
        {"2024-02-29T23:59:59Z", 1709251199}, // leap year
        {"2000-02-29T00:00:00Z", 951782400},  // leap year by the 400-year rule
        {"2100-02-28T12:00:00Z", 4107499200},
    };
    for (const auto& [text, seconds] : cases) {
        const auto read = parse_fix_time(text);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(read.has_value()) << text;
        // Doubles near 1.7e9 lie about 2.4e-7 apart, so a fraction such as .123456789 cannot be
        // held exactly; the tolerance is a few of these steps.
        EXPECT_NEAR(*read, seconds, 1e-6) << text;
    }
}

// Failure has to be an empty optional and not a special number, since 0 and -1 are real times in
// the table above.
TEST(FixTime, GivesNothingForTextThatIsNoTime) {
    const std::string_view cases[] = {
        "",
        "  \n ",
        "garbage",
        "2024-13-01T10:00:00Z", // month 13
        "2024-00-01T10:00:00Z",
        "2024-06-00T10:00:00Z",
        "2024-06-31T10:00:00Z",
        "2023-02-29T10:00:00Z", // not a leap year
        "2100-02-29T10:00:00Z", // nor a century outside the 400-year rule
        "2024-06-01T25:00:00Z",
        "2024-06-01T24:00:00Z",
        "2024-06-01T10:60:00Z",
        "2024-06-01T10:00:60Z",
        "2024-06-01",           // a day without a clock time
        "2024-06-01T10:00Z",    // no seconds
        "2024-06-01 10:00:00Z", // a blank for the T
        "2024-6-1T10:00:00Z",
        "2024-06-01T1:00:00Z",
        "-024-06-01T10:00:00Z",
        "+2024-06-01T10:00:00Z",
        "2024-06-01T10:00:00.Z",
        "2024-06-01T10:00:00.5e3Z",
        "2024-06-01T10:00:00 Z",
        "2024-06-01T10:00:00Zjunk",
        "2024-06-01T10:00:00Z+03:00",
        "2024-06-01T10:00:00+3:00",
        "2024-06-01T10:00:00+03:",
        "2024-06-01T10:00:00+03:000",
        "2024-06-01T10:00:00+030",
        "2024-06-01T10:00:00+24:00",
        "2024-06-01T10:00:00+03:60",
        "2024-06-01T10:00:00+-3:00",
    };
    for (const std::string_view text : cases) {
        EXPECT_EQ(parse_fix_time(text), std::nullopt) << text;
    }
}

} // namespace
} // namespace orvenil
