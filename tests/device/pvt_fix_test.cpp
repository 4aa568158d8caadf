/*
 * Checks how one line of converter output is read as a fix, a fault or nothing, and how a fix is
 * written as text. Positions come in as radians and leave as degrees rounded to six decimals, and
 * one test carries a result on into the text form to see that a negative zero survives both steps.
 */
#include "device/pvt_fix.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvenil {
namespace {

// The line holds radians; lat and lon are the degrees expected from it.
struct FixCase {
    const char* line;
    double lat;
    double lon;
};

TEST(PvtFixReaderTest, ReadsThePositionInRadiansAsDegreesRoundedTo6Decimals) {
    // The first position after D800 counts, so a second posn on the line changes nothing. Forms
    // such as ".4" and "4." are numbers too. No range is imposed: 4 radians give 229.183118
    // degrees.
    const FixCase cases[] = {
        // The real converter's record line.
        {"D800(alt=150.0, epe=3.0, eph=2.0, epv=2.5, fix=3, tow=1001.0, posn=[0.972999999999492, "
         "0.6564999999993273], east=0.10000000149011612, north=0.20000000298023224, up=0.0, msl_hght=-14.0, "
         "leap_scnds=18, wn_days=12345)",
         55.748793, 37.614679},
        {"D800(posn=[0.973, 0.6565])", 55.748793, 37.614679},
        // Small numbers in exponent form, as the converter prints them near the equator and the meridian.
        {"D800(posn=[-1.2e-07, 9.99E-05])", -7e-06, 0.005724},
        {"D800(posn=[1e-07,-1.2e+00])", 6e-06, -68.754935},
        {"D800(posn=[0.1,\t \t0.2]) posn=[0.3, 0.4]", 5.729578, 11.459156},
        {"Satellite() D800( posn=[.4, 4.])", 22.918312, 229.183118},
    };
    const PvtFixReader reader;
    for (const FixCase& test : cases) {
        SCOPED_TRACE(test.line);
        const PvtLine read = reader.read(QString::fromUtf8(test.line));
        ASSERT_EQ(read.kind, PvtLine::Kind::fix);
        EXPECT_EQ(read.lat, test.lat);
        EXPECT_EQ(read.lon, test.lon);
    }
}

TEST(PvtFixReaderTest, ALatitudeThatRoundsToZeroFromBelowStaysNegativeZero) {
    const PvtLine read = PvtFixReader().read(QStringLiteral("D800(posn=[-1e-09, 0.0])"));
    ASSERT_EQ(read.kind, PvtLine::Kind::fix);
    // -0.0 equals 0.0 in a comparison, so the sign needs its own check.
    EXPECT_EQ(read.lat, 0.0);
    EXPECT_TRUE(std::signbit(read.lat));
    EXPECT_FALSE(std::signbit(read.lon));
    EXPECT_EQ(pvt_fix_text(read.lat, read.lon, QStringLiteral("T")),
              QStringLiteral("Lat: -0.0, Lon: 0.0, time: T"));
}

// Near misses of the pattern: lower-case d800, a blank before the comma, a third number, an
// exponent without digits. Each makes the line ignored, not faulty.
TEST(PvtFixReaderTest, LinesWithoutARecordOrAPositionAreIgnored) {
    const PvtFixReader reader;
    for (const char* line :
         {"posn=[0.1, 0.2]", "D800(alt=150.0, fix=3)", "d800(posn=[0.1, 0.2])", "D800(posn=[0.1 , 0.2])",
          "D800(posn=[0.1;0.2])", "D800(posn=(0.1, 0.2))", "D800(posn=[0.1, 0.2, 0.3])",
          "D800(posn=[nan, 0.2])", "D800(posn=[1e, 0.2])", "Press Ctrl-C to quit", ""}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(reader.read(QString::fromUtf8(line)).kind, PvtLine::Kind::ignored);
    }
}

// These runs hold only characters that a number may contain, so the line matches and the
// conversion fails. If both are wrong, the first is named.
TEST(PvtFixReaderTest, ARunThatIsNoNumberIsAFaultNamingIt) {
    const PvtFixReader reader;
    const struct {
        const char* line;
        const char* fault;
    } cases[] = {{"D800(posn=[1.2.3, 0.5])", "«1.2.3» не является числом"},
                 {"D800(posn=[0.5, --])", "«--» не является числом"},
                 {"D800(posn=[-, .])", "«-» не является числом"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.line);
        const PvtLine read = reader.read(QString::fromUtf8(test.line));
        EXPECT_EQ(read.kind, PvtLine::Kind::fault);
        EXPECT_EQ(read.fault, QString::fromUtf8(test.fault));
    }
}

TEST(PvtFixTextTest, WritesTheNumbersInTheirShortestForm) {
    EXPECT_EQ(pvt_fix_text(55.75, 37.0, QStringLiteral("2024-05-01T10:00:00Z")),
              QStringLiteral("Lat: 55.75, Lon: 37.0, time: 2024-05-01T10:00:00Z"));
    // A "%1" in the time must come out untouched, which chained QString::arg calls could break.
    EXPECT_EQ(pvt_fix_text(-7e-06, 0.005724, QStringLiteral("%1")),
              QStringLiteral("Lat: -7e-06, Lon: 0.005724, time: %1"));
}

} // namespace
} // namespace orvenil
