/*
 * Checks that fix_decimal_separator turns a decimal comma into a point in the lat and lon
 * attributes and in the text of numeric elements such as ele, and gives other text back unchanged.
 * One table drives the test: a row holds a GPX fragment and the exact text expected from it.
 */
#include "device/waypoint_normalisation.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

namespace orvenil {
namespace {

TEST(FixDecimalSeparator, ReplacesCommasOnlyWhereANumberIsWritten) {
    const struct {
        const char* text;
        // A row whose `fixed` equals its `text` asserts that the fragment must pass through
        // untouched.
        const char* fixed;
    } cases[] = {
        {R"(<wpt lat="55,75" lon="37,6">)", R"(<wpt lat="55.75" lon="37.6">)"},
        {"<wpt\n  lat = '-33,9'\tlon='18,4'/>", "<wpt\n  lat = '-33.9'\tlon='18.4'/>"},
        {R"(<wpt lon="37,6" lat="55,75"><name>Яма, 5 м</name></wpt>)",
         R"(<wpt lon="37.6" lat="55.75"><name>Яма, 5 м</name></wpt>)"},
        {"<ele>12,5</ele>", "<ele>12.5</ele>"},
        {"<gpxx:Depth> 3,25 </gpxx:Depth>", "<gpxx:Depth> 3.25 </gpxx:Depth>"},
        {"<gpxtpx:wtemp>-1,5</gpxtpx:wtemp><Temperature unit=\"C\">14,0</Temperature>",
         "<gpxtpx:wtemp>-1.5</gpxtpx:wtemp><Temperature unit=\"C\">14.0</Temperature>"},
        // Text that is no plain number, and every element that is not numeric, keeps its commas.
        {"<name>12,5</name><cmt>1,2</cmt><desc>a, b</desc><sym>Flag, Blue</sym>",
         "<name>12,5</name><cmt>1,2</cmt><desc>a, b</desc><sym>Flag, Blue</sym>"},
        {"<ele>1,2,3</ele><ele>12, 5</ele><ele>,5</ele><ele>1,5<x/></ele>",
         "<ele>1,2,3</ele><ele>12, 5</ele><ele>,5</ele><ele>1,5<x/></ele>"},
        {"<ele>1,5</depth>", "<ele>1,5</depth>"},
        // Attributes other than lat and lon keep theirs, as does text outside tags.
        {R"(<bounds minlat="1,5" maxlat="2,5"/><link href="a,b"/>lat="1,2")",
         R"(<bounds minlat="1,5" maxlat="2,5"/><link href="a,b"/>lat="1,2")"},
        {"", ""},
    };
    // Both strings are decoded from UTF-8 because some rows hold Cyrillic. The rows have no label,
    // so a failure prints the fragment itself.
    for (const auto& c : cases) {
        EXPECT_EQ(fix_decimal_separator(QString::fromUtf8(c.text)), QString::fromUtf8(c.fixed)) << c.text;
    }
}

} // namespace
} // namespace orvenil
