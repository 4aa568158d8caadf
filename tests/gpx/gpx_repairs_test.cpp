/*
 * Checks four repairs of GPX text with hand-picked inputs, and runs two of them against slower
 * reference versions on seeded random texts: a PCRE2 substitution for the commas and a
 * plain-search insertion for the prefixes. A repair is handed a temporary string and returns the
 * result, so the tests keep the original text for messages and for counting changes. The last test
 * runs the four repairs on text that needs nothing and demands the very same buffer back.
 */
#include "gpx/gpx_namespaces.h"
#include "gpx/gpx_repairs.h"

#include "gpx/pcre2_pattern.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

namespace orvenil {
namespace {

struct RepairCase {
    const char* input;
    const char* expected;
};

// Only the last comma changes, so "1,234,5" becomes "1,234.5". The name needs no boundary on its
// left, which is why minlat and maxlon are repaired too. A value may be a lone comma, while an
// empty value is left as it is.
TEST(CoordinateCommaRepair, TurnsTheLastCommaOfEachQuotedCoordinateIntoAPoint) {
    const RepairCase cases[] = {
        {R"(<wpt lat="55,75" lon="37,61">)", R"(<wpt lat="55.75" lon="37.61">)"},
        {R"(<wpt lat="1,234,5" lon="2">)", R"(<wpt lat="1,234.5" lon="2">)"},
        {R"(<bounds minlat="1,5" maxlon="2,5"/>)", R"(<bounds minlat="1.5" maxlon="2.5"/>)"},
        {R"(<wpt lat='1,5' lon = "2,5">)", R"(<wpt lat='1,5' lon = "2,5">)"}, // single quotes, blank before =
        {R"(<wpt lat="1,5)", R"(<wpt lat="1,5)"},                             // no closing quote
        {R"(lat="" lon=",")", R"(lat="" lon=".")"},
        // An unrepaired value may hold the start of the next candidate ...
        {R"(lat="x lat="1,2")", R"(lat="x lat="1.2")"},
        // ... but a repaired one is consumed up to its closing quote.
        {R"(lat="1,2lat="3,4")", R"(lat="1.2lat="3,4")"},
        {R"(<desc>lat,lon</desc><wpt lat="5,5">)", R"(<desc>lat,lon</desc><wpt lat="5.5">)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(repair_coordinate_commas(std::string(c.input)), c.expected) << c.input;
    }
}

TEST(CoordinateCommaRepair, MatchesPcre2SubstitutionOnRandomTexts) {
    // The first value group is greedy and runs up to the last comma: in lat="1,2,3" group 2 is 1,2
    // and group 3 is 3, which gives lat="1,2.3".
    const testing::Pcre2Pattern pattern(R"re((lat|lon)="([^"]*),([^"]*)")re");
    // Broken pieces such as "la" and "t=\"" can join into a name, so candidates also arise across
    // fragment borders. The two-byte character checks that bytes outside ASCII pass through
    // unchanged.
    const std::vector<std::string_view> fragments = {"lat=\"", "lon=\"", "minlat=\"", "la", "t=\"",    "\"",
                                                     ",",      ",",      "1",         "2",  " ",       "'",
                                                     "lat='",  "=",      "l",         "x",  "\xC3\xA9"};
    std::mt19937 random(20240611);
    int repaired = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string text = testing::random_text(random, fragments, 16);
        const std::string expected = pattern.replace_all(text, R"($1="$2.$3")");
        ASSERT_EQ(repair_coordinate_commas(std::string(text)), expected) << text;
        // Counts the texts the reference changed. More than a tenth of the 4000 must change, or
        // agreement would prove little.
        repaired += expected != text;
    }
    EXPECT_GT(repaired, 400); // the texts do exercise the repair
}

TEST(GarminPrefixRepair, DeclaresUndeclaredPrefixesRightAfterTheRootTag) {
    // The trailing blank belongs to the declaration, since it separates it from the attribute that
    // follows.
    const std::string gpxx_declaration = "xmlns:gpxx=\"" + std::string(gpx_ns::gpxx) + "\" ";
    const std::string gpxtpx_declaration = "xmlns:gpxtpx=\"" + std::string(gpx_ns::gpxtpx) + "\" ";
    const std::string body = R"(version="1.1"><wpt><gpxx:depth>1</gpxx:depth><gpxtpx:x/></wpt></gpx>)";

    // gpxtpx stands before gpxx because both go directly behind "<gpx ", and the one inserted
    // later pushes the earlier one to the right.
    EXPECT_EQ(declare_missing_garmin_prefixes("<gpx " + body),
              "<gpx " + gpxtpx_declaration + gpxx_declaration + body);

    // A prefix counts as declared whatever its URI is: "u" stays, and only gpxtpx is added.
    const std::string gpxx_declared = R"(<gpx xmlns:gpxx="u" version="1.1"><gpxx:a/><gpxtpx:b/></gpx>)";
    EXPECT_EQ(declare_missing_garmin_prefixes(std::string(gpxx_declared)),
              "<gpx " + gpxtpx_declaration + R"(xmlns:gpxx="u" version="1.1"><gpxx:a/><gpxtpx:b/></gpx>)");

    // Only the first "<gpx " gets the declaration.
    EXPECT_EQ(declare_missing_garmin_prefixes("<!-- <gpx x --><gpx a=\"1\"><gpxx:d/></gpx>"),
              "<!-- <gpx " + gpxx_declaration + "x --><gpx a=\"1\"><gpxx:d/></gpx>");

    // The insertion needs the exact text "<gpx " with a blank. A bare root or a tab after the name
    // offers no such place, and the third text uses neither prefix.
    for (const char* unchanged : {"<gpx><wpt><gpxx:depth>1</gpxx:depth></wpt></gpx>", // no "<gpx "
                                  "<gpx\tversion=\"1.1\"><gpxx:depth>1</gpxx:depth></gpx>",
                                  "<gpx version=\"1.1\"><depth>1</depth></gpx>"}) {
        EXPECT_EQ(declare_missing_garmin_prefixes(std::string(unchanged)), unchanged);
    }
}

// The insertion exactly as described, with plain searches, to check the one-pass survey against.
std::string declare_prefixes_plainly(std::string text) {
    // The order of the pairs decides the order of the declarations in the result, so it must match
    // what the repair produces.
    for (const auto& [prefix, uri] :
         {std::pair{std::string("gpxx"), gpx_ns::gpxx}, std::pair{std::string("gpxtpx"), gpx_ns::gpxtpx}}) {
        const std::size_t root = text.find("<gpx ");
        if (text.find("<" + prefix + ":") != std::string::npos &&
            text.find("xmlns:" + prefix + "=") == std::string::npos && root != std::string::npos) {
            // 5 is the length of "<gpx ", so the text goes in behind the blank.
            text.insert(root + 5, "xmlns:" + prefix + "=\"" + std::string(uri) + "\" ");
        }
    }
    return text;
}

TEST(GarminPrefixRepair, AgreesWithPlainSearchesOnRandomTexts) {
    // Pieces such as "<", "gpx", "tpx" and ":" build whole prefixes as well as near misses, which
    // a single pass must tell apart.
    const std::vector<std::string_view> fragments = {
        "<gpx ", "<",      "gpx",      "x",           "tpx",           ":", "=", "xmlns:",
        " ",     "<gpxx:", "<gpxtpx:", "xmlns:gpxx=", "xmlns:gpxtpx=", "a"};
    std::mt19937 random(5);
    int repaired = 0;
    for (int i = 0; i < 4000; ++i) {
        const std::string text = testing::random_text(random, fragments, 14);
        const std::string expected = declare_prefixes_plainly(text);
        ASSERT_EQ(declare_missing_garmin_prefixes(std::string(text)), expected) << text;
        repaired += expected != text;
    }
    EXPECT_GT(repaired, 400); // the texts do exercise the repair
}

TEST(SecondParseRepairs, RemoveControlCharactersAndCloseTheRoot) {
    using namespace std::string_literals;
    // The s suffix keeps the embedded zero byte, where a plain C string would end. The literal is
    // split after \x01 because the b would otherwise be read as another hex digit.
    EXPECT_EQ(remove_control_characters("a\x01"
                                        "b\0c\x08\x0B\x0C\x0E\x1F\td\ne\rf\x7F\xC2\x85"s),
              "abc\td\ne\rf\x7F\xC2\x85");
    EXPECT_EQ(close_missing_gpx_root("<gpx><wpt/>"), "<gpx><wpt/></gpx>");
    // The closing tag is looked for as plain text, so one inside a comment already counts and
    // nothing is added.
    EXPECT_EQ(close_missing_gpx_root("<gpx><!-- </gpx> --><wpt/>"), "<gpx><!-- </gpx> --><wpt/>");
    EXPECT_EQ(close_missing_gpx_root(""), "</gpx>");
}

// A clean file of a hundred megabytes must not be copied by a repair that has nothing to do.
TEST(Repairs, GiveCleanTextBackWithoutCopyingIt) {
    const std::string clean =
        R"(<?xml version="1.0"?><gpx xmlns="http://www.topografix.com/GPX/1/1" )"
        R"(xmlns:gpxx="http://www.garmin.com/xmlschemas/GpxExtensions/v3">)"
        R"(<wpt lat="1.5" lon="2.5"><name>A</name><gpxx:depth>3</gpxx:depth></wpt></gpx>)";
    const std::function<std::string(std::string &&)> repairs[] = {
        repair_coordinate_commas, declare_missing_garmin_prefixes, remove_control_characters,
        close_missing_gpx_root};
    for (const auto& repair : repairs) {
        // The text must be longer than a string's internal buffer: short strings live inside the
        // object, and their data pointer would change on a move even without a repair.
        std::string text = clean;
        const char* buffer = text.data();
        const std::string result = repair(std::move(text));
        EXPECT_EQ(result, clean);
        EXPECT_EQ(result.data(), buffer);
    }
}

} // namespace
} // namespace orvenil
