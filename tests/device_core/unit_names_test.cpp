/*
 * Checks how free-form names, often Cyrillic, become names a unit can store. unit_name_rule picks
 * the limits from the waypoint datatype and the product id, and UnitNames applies them to points
 * and routes. A UnitNames object remembers what it has given out, so results depend on the order
 * of calls: duplicates get a number tail and missing names take the next free number.
 */
#include "device/core/unit_name_rule.h"
#include "device/core/unit_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orvenil {
namespace {

using Names = std::vector<std::optional<std::string>>;

// Each case names points in order (all at different places) for a unit whose names are of `datatype` and
// which has `product_id`, and gives the names the unit gets.
struct NameCase {
    const char* what;
    int datatype;
    // With nullopt the datatype alone decides the rule.
    std::optional<int> product_id;
    Names originals;
    std::vector<std::string> expected;
};

TEST(UnitNames, FollowTheUnitsRule) {
    // A name that is too long but ends in a number keeps the number and loses characters before
    // it: "POINT NUMBER 104" at 10 characters is 7 + 3, "POINT N104". A duplicate's tail works the
    // same way: "POINT1" fills all 6 characters, so the tail replaces its last one, and as POINT1
    // is taken the next is POINT2. An original that equals a generated name is a duplicate too, so
    // "T002" becomes "T0021" once T002 has gone to "★★".
    const NameCase cases[] = {
        {"6 characters of a fixed D103 ident: Cyrillic transliterated, cut, upper case",
         103,
         std::nullopt,
         {"Яма у коряги", "gals01", "Галс 12", "ab"},
         {"YAMA U", "GALS01", "GALS12", "AB"}},
        {"6 characters of D100 and D108 on a yellow eTrex alike",
         100,
         std::nullopt,
         {"Щука-2", "Ёж"},
         {"SHCHU2", "YEZH"}},
        {"D108 on an eTrex of product 130: 6 characters, no hyphen", 108, 130, {"Щука-2"}, {"SHCHU2"}},
        {"D108 on a Geko 201 (574): 6 characters, hyphen and plus kept", 108, 574, {"a-b+c d"}, {"A-B+C"}},
        {"10 characters on the GPSMAP 60CS class (291): capitals, digits, blank, + and -",
         108,
         291,
         {"Яма у коряги", "Café-bar №5!", "Лещ, окунь 3", "lower case-_."},
         {"YAMA U KOR", "CAFE-BAR 5", "LESHCH OK3", "LOWER CASE"}},
        {"10 characters where the model is not in the table",
         109,
         9999,
         {"Point number 104"},
         {"POINT N104"}},
        {"14 characters, mixed case, on the 60/76 Cx (292)",
         108,
         292,
         {"Яма у коряги", "Лещ & Co <5>", "Café  \t au  lait"},
         {"Yama u koryagi", "Leshch & Co <5", "Cafe au lait"}},
        {"20 characters on the GPS V (155)",
         109,
         155,
         {"Галс 1 начало у берега", "Подъём"},
         {"GALS 1 NACHALO U BER", "PODYEM"}},
        {"duplicates after shortening get a number tail, letter case aside",
         103,
         std::nullopt,
         {"Point 1", "point 1", "POINT1", "Яма глубокая", "Яма глубокая 2"},
         {"POINT1", "POINT2", "POINT3", "YAMA G", "YAMA 2"}},
        {"duplicates on a long name: the tail replaces the end",
         108,
         291,
         {"Глубокая яма", "глубокая ямка"},
         {"GLUBOKAYA", "GLUBOKAYA1"}},
        {"missing names, and names with nothing the unit can show, get T001...",
         108,
         291,
         {std::nullopt, "★★", "!!!", "T002"},
         {"T001", "T002", "T003", "T0021"}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own object, or names given in one case would count as duplicates in
        // the next.
        UnitNames names(unit_name_rule(c.datatype, c.product_id));
        std::vector<std::string> given;
        double lat = 50.0;
        for (const std::optional<std::string>& original : c.originals) {
            // The latitude grows before every call so that no point is taken for one already
            // named: the same name at the same place gives back the earlier result.
            given.push_back(names.point_name(original, lat += 0.001, 30.0));
        }
        EXPECT_EQ(given, c.expected);
    }
}

TEST(UnitNames, ThePointARouteComesBackToKeepsItsName) {
    UnitNames names(unit_name_rule(103, std::nullopt));
    // A point is recognised by original name and place together. The second call has the same name
    // elsewhere and gets a tail; the third repeats the first exactly and gets START again, so a
    // closed route ends at the point it began with.
    EXPECT_EQ(names.point_name("Старт", 55.0, 37.0), "START");
    EXPECT_EQ(names.point_name("Старт", 55.1, 37.0), "START1");
    EXPECT_EQ(names.point_name("Старт", 55.0, 37.0), "START");
    // Nameless points are not matched by place: two at the same spot take two numbers.
    EXPECT_EQ(names.point_name(std::nullopt, 55.0, 37.0), "T001");
    EXPECT_EQ(names.point_name(std::nullopt, 55.0, 37.0), "T002");
}

TEST(UnitNames, RouteNamesAndTheirPartsAreNumberedInOrder) {
    // All calls below share this object, so their order matters.
    UnitNames names(unit_name_rule(108, 291));
    EXPECT_EQ(names.route_names("Яма у коряги", 1), std::vector<std::string>{"YAMA U KOR"});
    // The part number and its blank take 2 of the 10 characters. The remaining 8 are "DLINNYY "
    // with a trailing blank, which is dropped before " 1" is added.
    EXPECT_EQ(names.route_names("Длинный путь", 3),
              (std::vector<std::string>{"DLINNYY 1", "DLINNYY 2", "DLINNYY 3"}));
    EXPECT_EQ(names.route_names(std::nullopt, 1), std::vector<std::string>{"R001"});
    // A nameless route takes one number for all its parts, so the parts are R002 1 and R002 2 and
    // not R002 and R003.
    EXPECT_EQ(names.route_names(std::nullopt, 2), (std::vector<std::string>{"R002 1", "R002 2"}));
    // The same route name again is a duplicate even for a single part: "YAMA U KOR" is taken, so
    // its last character gives way to 1.
    EXPECT_EQ(names.route_names("Яма у коряги", 1), std::vector<std::string>{"YAMA U KO1"});
}

TEST(UnitNameRule, LengthsComeFromTheDatatypeThenTheModel) {
    // Model 291 holds 10 characters with D108, as checked below, but the fixed ident of D103 wins
    // over the model.
    EXPECT_EQ(unit_name_rule(103, 291).length, 6) << "a fixed ident whatever the model";
    EXPECT_EQ(unit_name_rule(105, std::nullopt).length, 6);
    EXPECT_EQ(unit_name_rule(154, std::nullopt).length, 6);
    EXPECT_EQ(unit_name_rule(108, 291).length, 10);
    EXPECT_EQ(unit_name_rule(110, 786).length, 14);
    EXPECT_FALSE(unit_name_rule(110, 786).upper_case_only);
    // The same datatype gives 20, 30 or 8 characters depending on the model alone.
    EXPECT_EQ(unit_name_rule(108, 404).length, 20);
    EXPECT_EQ(unit_name_rule(108, 231).length, 30);
    EXPECT_EQ(unit_name_rule(108, 484).length, 8);
    // Without a model, a datatype with no short limit of its own falls back to 10.
    EXPECT_EQ(unit_name_rule(106, std::nullopt).length, 10);
    EXPECT_EQ(unit_name_rule(108, 291).points_per_route, 30);
    EXPECT_TRUE(has_fixed_six_byte_ident(103));
    // D105 names are also cut to 6, so a length of 6 does not by itself mean a fixed-width ident.
    EXPECT_FALSE(has_fixed_six_byte_ident(105)) << "pygarmin packs a D105 ident of any length";
    EXPECT_FALSE(has_fixed_six_byte_ident(108));
}

} // namespace
} // namespace orvenil
