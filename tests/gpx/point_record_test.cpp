/*
 * Checks the two shapes a PointRecord can take, the text forms of its fields and kinds, and the
 * display line for one point. The read and manual factories build the records; the tests then look
 * at field order, stored values and formatted text. A field can belong to a shape while its value
 * is missing, and the checks keep these two apart.
 */
#include "gpx/point_record.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace orvenil {
namespace {

// begin and end come from two separate fields() calls, so both must refer to the same storage.
std::vector<PointField> field_list(const PointRecord& point) {
    return {point.fields().begin(), point.fields().end()};
}

TEST(PointRecord, EachShapeCarriesItsFieldsInItsOrder) {
    const PointRecord read = PointRecord::read("A", 1.0, 2.0, std::nullopt, std::nullopt, PointKind::wpt);
    EXPECT_EQ(field_list(read), (std::vector{PointField::name, PointField::lat, PointField::lon,
                                             PointField::depth, PointField::temperature, PointField::type}));
    EXPECT_TRUE(read.has_field(PointField::temperature));
    EXPECT_TRUE(read.has_field(PointField::depth)); // present even without a value
    EXPECT_FALSE(read.has_field(PointField::time));

    const PointRecord manual = PointRecord::manual("B", 1.0, 2.0, "", std::nullopt);
    // In this shape time stands before depth, and it is listed although the given time is empty.
    EXPECT_EQ(field_list(manual), (std::vector{PointField::name, PointField::lat, PointField::lon,
                                               PointField::time, PointField::depth}));
    EXPECT_TRUE(manual.has_field(PointField::time));
    EXPECT_FALSE(manual.has_field(PointField::temperature));
    EXPECT_FALSE(manual.has_field(PointField::type));
}

TEST(PointRecord, FactoriesKeepValuesAsGiven) {
    const PointRecord read = PointRecord::read("Яма", 55.5, -37.25, 12.5, 18.0, PointKind::trkpt);
    EXPECT_EQ(read.shape, PointRecord::Shape::read);
    EXPECT_EQ(read.name, "Яма");
    EXPECT_EQ(read.lat, 55.5);
    EXPECT_EQ(read.lon, -37.25);
    EXPECT_EQ(read.depth, 12.5);
    EXPECT_EQ(read.temperature, 18.0);
    EXPECT_EQ(read.type, PointKind::trkpt);
    // The read factory takes no time, so the member is an empty string.
    EXPECT_EQ(read.time, "");

    const PointRecord manual = PointRecord::manual("Буй", -10.0, 170.0, "2024-05-01T10:00:00Z", 3.0);
    EXPECT_EQ(manual.shape, PointRecord::Shape::manual);
    EXPECT_EQ(manual.time, "2024-05-01T10:00:00Z");
    EXPECT_EQ(manual.depth, 3.0);
    EXPECT_EQ(manual.temperature, std::nullopt);
    // The two records differ only in time, so equality has to take time into account.
    EXPECT_NE(manual, PointRecord::manual("Буй", -10.0, 170.0, "", 3.0));
}

TEST(PointRecord, FieldNames) {
    const std::pair<PointField, std::string> cases[] = {
        {PointField::name, "name"},
        {PointField::lat, "lat"},
        {PointField::lon, "lon"},
        {PointField::depth, "depth"},
        {PointField::temperature, "temperature"},
        {PointField::type, "type"},
        {PointField::time, "time"},
    };
    for (const auto& [field, name] : cases) {
        EXPECT_EQ(point_field_name(field), name);
    }
}

TEST(PointKind, TextAndElementNameGoBothWays) {
    for (const PointKind kind : {PointKind::trkpt, PointKind::wpt, PointKind::rtept}) {
        // Going to text and back must give the same kind, so a spelling changed on one side alone
        // fails here.
        EXPECT_EQ(point_kind_named(point_kind_text(kind)), kind);
    }
    EXPECT_EQ(point_kind_text(PointKind::wpt), "wpt");
    // Lookup is by exact text: a different case, a trailing space or a namespace prefix gives no
    // kind.
    for (const char* other : {"", "trk", "Wpt", "wpt ", "gpx:wpt"}) {
        EXPECT_EQ(point_kind_named(other), std::nullopt) << other;
    }
}

TEST(FormatPointDisplay, ShowsCoordinatesAndTheValuesThePointHas) {
    const double nan_value = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        PointRecord point;
        std::string text;
    };
    // Coordinates have six decimals, so 55.1234567 is rounded to 55.123457 and -0.0000004 keeps
    // its sign as -0.000000. Depth and temperature use short number text with a decimal or an
    // exponent: 5.0, 3.25, 1e-05. A depth of 0.0 is shown, since only a missing value drops the
    // part, and a manual point's time does not appear.
    const Case cases[] = {
        {PointRecord::read("Яма", 55.5, 37.25, 5.0, std::nullopt, PointKind::wpt),
         "Яма (55.500000, 37.250000), глубина: 5.0"},
        {PointRecord::read("P", 55.5, 37.25, 0.0, std::nullopt, PointKind::trkpt),
         "P (55.500000, 37.250000), глубина: 0.0"},
        {PointRecord::read("P", 55.1234567, -37.0, 12.5, 18.3, PointKind::trkpt),
         "P (55.123457, -37.000000), глубина: 12.5, темп.: 18.3"},
        {PointRecord::read("P", 1.0, 2.0, std::nullopt, -0.5, PointKind::rtept),
         "P (1.000000, 2.000000), темп.: -0.5"},
        {PointRecord::read("P", 1.0, 2.0, std::nullopt, std::nullopt, PointKind::wpt),
         "P (1.000000, 2.000000)"},
        {PointRecord::read("P", nan_value, 37.25, std::nullopt, std::nullopt, PointKind::wpt),
         "P (nan, 37.250000)"},
        {PointRecord::read("P", -0.0000004, 37.25, std::nullopt, std::nullopt, PointKind::wpt),
         "P (-0.000000, 37.250000)"},
        {PointRecord::read("", 1.0, 2.0, 1e-5, 1e16, PointKind::wpt),
         " (1.000000, 2.000000), глубина: 1e-05, темп.: 1e+16"},
        {PointRecord::manual("Буй", 10.0, 20.0, "2024-05-01", 3.25),
         "Буй (10.000000, 20.000000), глубина: 3.25"},
        {PointRecord::manual("Буй", 10.0, 20.0, "", std::nullopt), "Буй (10.000000, 20.000000)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_point_display(c.point), c.text);
    }
}

} // namespace
} // namespace orvenil
