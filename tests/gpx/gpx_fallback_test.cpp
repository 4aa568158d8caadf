/*
 * Checks the reader for GPX text that is not well-formed by comparing it with a second one built
 * on PCRE2. ReferenceFallback holds the patterns that define the right result. Hand-written cases
 * and random texts go through both, first match by match with FallbackPointScanner, then as
 * finished points, names and values. The random tests use fixed seeds and near misses of the
 * patterns, and require a minimum of hits so that they cannot pass on texts without any. The last
 * test measures time, since the reader has to stay linear where backtracking would be quadratic.
 */
#include "gpx/gpx_fallback.h"
#include "gpx/gpx_reader.h"
#include "gpx/number_text.h"
#include "gpx/unicode_space.h"

#include "gpx/pcre2_pattern.h"
#include "gpx/point_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace orvenil {
namespace {

using testing::Pcre2Pattern;
using testing::point_texts;
using testing::repeated;

// Replaces each \s by an explicit class of Python's white space, because PCRE2's own \s need not
// cover the same characters. The class has to act as one item, since the pattern goes on with a
// plus sign after it. The text is searched plainly, so a pattern with an escaped backslash before
// an s would be misread.
std::string with_python_space(const std::string& pattern) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // At the last character compare() sees a single character, which differs from the two
        // searched for, so the end of the pattern needs no check of its own.
        if (pattern.compare(i, 2, "\\s") == 0) {
            out += testing::python_space_class;
            // Steps over the s; the loop's own increment then goes on to the character after it.
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

// The pattern reader written with PCRE2, straight from its patterns.
struct ReferenceFallback {
    // The groups are 1 kind, 2 latitude, 3 longitude and 4 body, and read() below relies on these
    // numbers. The lazy body ends at the first end tag of the same kind. The slash of a
    // self-closing tag is taken by [^>]*, so such a point runs on to a later end tag.
    Pcre2Pattern point{
        with_python_space(R"re(<(wpt|trkpt|rtept)\s+lat="([^"]+)"\s+lon="([^"]+)"[^>]*>(.*?)</\1>)re")};
    // The text needs at least one character and no '<'. An empty name or one in a CDATA section
    // therefore does not match, and the search goes on to a later name.
    Pcre2Pattern name{R"re(<name>([^<]+)</name>)re"};
    // The two prefixes are optional independently of each other, so <gpxx:depth>7,5</depth>
    // matches although its tags differ.
    Pcre2Pattern depth{R"re(<(?:gpxx:)?depth>([^<]+)</(?:gpxx:)?depth>)re"};
    Pcre2Pattern temperature{R"re(<(?:gpxx:)?temperature>([^<]+)</(?:gpxx:)?temperature>)re"};
    // Garmin's extension blocks, with any prefix: a block runs to its own end tag or to the end of the body.
    Pcre2Pattern trackpoint_block{block_pattern("TrackPointExtension")};
    // The choice of names is a non-capturing group, so the content stays group 2 as in the pattern
    // above, and block_value() can use either of them.
    Pcre2Pattern garmin_block{block_pattern("(?:WaypointExtension|TrackPointExtension)")};
    Pcre2Pattern block_depth{value_pattern("depth")};
    Pcre2Pattern block_wtemp{value_pattern("wtemp")};
    Pcre2Pattern block_garmin_depth{value_pattern("Depth")};
    Pcre2Pattern block_garmin_temperature{value_pattern("Temperature")};

    // Group 1 takes the start tag's whole name with its prefix, and \1 asks for the same name in
    // the end tag: gpxtpx:TrackPointExtension is not closed by </TrackPointExtension>. After the
    // name only white space or '>' may follow, which rules out TrackPointExtensions. The
    // lookbehind refuses a start tag ending in "/>", but accepts a="/" because a quote stands
    // before the '>'. With \z a block without its end tag takes the rest of the body.
    static std::string block_pattern(const std::string& local) {
        return R"re(<((?:[^ \t\r\n<>/:="']+:)?)re" + local +
               R"re()(?:[ \t\r\n][^>]*)?(?<!/)>(.*?)(?:</\1>|\z))re";
    }
    // Group 1 is the whole tag name, repeated exactly in the end tag, and group 2 the text. The
    // start tag leaves no room for attributes, so <Depth a> is not a value.
    static std::string value_pattern(const std::string& local) {
        return R"re(<((?:[^ \t\r\n<>/:="']+:)?)re" + local + R"re()>([^<]+)</\1>)re";
    }

    // The view returned points into the text passed in and must not outlive it. Group 1 is the
    // value in the plain patterns; those from value_pattern() need index 2.
    static std::optional<std::string_view> group(const Pcre2Pattern& pattern, std::string_view text,
                                                 int index = 1) {
        const auto groups = pattern.search(text);
        if (!groups) {
            return std::nullopt;
        }
        return text.substr((*groups)[index].begin, (*groups)[index].end - (*groups)[index].begin);
    }

    // The value's text in the first block, in document order, that holds one.
    static std::optional<std::string_view> block_value(const Pcre2Pattern& block, const Pcre2Pattern& value,
                                                       std::string_view body) {
        // A block without the value gives way to the next block, but a value that is no number
        // does not: its text is returned, and number() then turns to the next kind of candidate.
        for (const auto& g : block.find_all(body)) {
            const std::string_view content = body.substr(g[2].begin, g[2].end - g[2].begin);
            if (const auto text = group(value, content, 2)) {
                return text;
            }
        }
        return std::nullopt;
    }

    // The first candidate that reads as a number.
    static std::optional<double> number(std::initializer_list<std::optional<std::string_view>> candidates) {
        for (const auto& text : candidates) {
            // A missing candidate and an unreadable one are treated alike. With
            // <temperature>t</temperature> and a wtemp of 3, the text "t" fails and the result is
            // 3.
            if (const auto value = text ? comma_to_dot(*text) : std::nullopt) {
                return value;
            }
        }
        return std::nullopt;
    }

    std::vector<PointRecord> read(std::string_view text) const {
        std::vector<PointRecord> points;
        for (const auto& g : point.find_all(text)) {
            const auto part = [&](int i) { return text.substr(g[i].begin, g[i].end - g[i].begin); };
            const auto lat = comma_to_dot(part(2));
            const auto lon = comma_to_dot(part(3));
            // One unreadable coordinate drops the whole point, and the search goes on after its
            // end tag. Numbers out of range or not finite pass: latitude nan with longitude 500
            // gives a point.
            if (!lat || !lon) {
                continue;
            }
            const auto body = part(4);
            const auto n = group(name, body);
            // The order sets the priority, whatever the order in the document: the plain or gpxx
            // element, then depth in a TrackPointExtension, then Depth in either kind of Garmin
            // block.
            const auto d = number({group(depth, body), block_value(trackpoint_block, block_depth, body),
                                   block_value(garmin_block, block_garmin_depth, body)});
            const auto t = number({group(temperature, body), block_value(trackpoint_block, block_wtemp, body),
                                   block_value(garmin_block, block_garmin_temperature, body)});
            // The kind stands in as the name just when no name element matched. A name of blanks
            // alone matches and is stripped to an empty name. The kind can be dereferenced because
            // the point pattern lets through no other words than wpt, trkpt and rtept.
            points.push_back(PointRecord::read(std::string(n ? strip_unicode_space(*n) : part(1)), *lat, *lon,
                                               d, t, *point_kind_named(part(1))));
        }
        return points;
    }
};

// The patterns are built on first use and then shared, so the thousands of random texts do not
// compile them anew.
const ReferenceFallback& reference() {
    static const ReferenceFallback instance;
    return instance;
}

// The expected lines have the form name|latitude|longitude|depth|temperature|kind, with a hyphen
// for a missing value; the first field prints when a case fails.
struct FallbackCase {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
};

const std::vector<FallbackCase>& fallback_cases() {
    // In the first case the body of <wpt lat="1" lon="2"/> runs to the one </wpt> in the text. The
    // point thus keeps its own coordinates 1 and 2 but takes name B, depth 5 and temperature 6
    // from the waypoint it swallowed, and that waypoint yields no point of its own. A new case
    // goes through the scanner test further below as well.
    static const std::vector<FallbackCase> cases = {
        {"a self-closing point swallows the next one and takes its values",
         R"(<gpx><wpt lat="1" lon="2"/><wpt lat="3" lon="4"><name>B</name><depth>5</depth>)"
         R"(<temperature>6</temperature></wpt></gpx>)",
         {"B|1|2|5|6|wpt"}},
        {"references are not resolved",
         R"(<wpt lat="1" lon="2"><name>A &amp; B</name></wpt>)",
         {"A &amp; B|1|2|-|-|wpt"}},
        {"a CDATA name is not found",
         R"(<wpt lat="1" lon="2"><name><![CDATA[Pier]]></name></wpt>)",
         {"wpt|1|2|-|-|wpt"}},
        {"a name with attributes or a prefix is not found",
         R"(<wpt lat="1" lon="2"><name id="1">X</name><gpx:name>Y</gpx:name></wpt>)",
         {"wpt|1|2|-|-|wpt"}},
        {"an empty name is passed over for a later one anywhere in the body",
         R"(<wpt lat="1" lon="2"><name></name><desc><name>Later</name></desc></wpt>)",
         {"Later|1|2|-|-|wpt"}},
        {"names are stripped of Unicode white space, down to nothing",
         "<wpt lat=\"1\" lon=\"2\"><name> \xC2\xA0\t</name></wpt><wpt lat=\"3\" lon=\"4\"><name>\xE3\x80\x80"
         "\xD0\xAF\xD0\xBC\xD0\xB0 \n</name></wpt>",
         {"|1|2|-|-|wpt", "\xD0\xAF\xD0\xBC\xD0\xB0|3|4|-|-|wpt"}},
        {"gpxtpx:depth outside a block is not read; inside a TrackPointExtension it is, and temperature "
         "there "
         "is wtemp",
         R"(<trkpt lat="1" lon="2"><gpxtpx:depth>6</gpxtpx:depth><extensions><gpxtpx:TrackPointExtension>)"
         R"(<gpxtpx:depth>7</gpxtpx:depth><gpxtpx:temperature>8</gpxtpx:temperature>)"
         R"(</gpxtpx:TrackPointExtension></extensions></trkpt>)",
         {"trkpt|1|2|7|-|trkpt"}},
        {"Garmin's blocks with any prefix or none: TrackPointExtension's depth and wtemp before Depth and "
         "Temperature of WaypointExtension or TrackPointExtension, in whichever order they stand",
         R"(<trkpt lat="1" lon="2"><extensions><x:WaypointExtension a="1"><x:Depth>9</x:Depth><x:Temperature>)"
         R"(8</x:Temperature></x:WaypointExtension><ns3:TrackPointExtension><ns3:wtemp>20,5</ns3:wtemp>)"
         R"(</ns3:TrackPointExtension></extensions></trkpt><wpt lat="3" lon="4"><TrackPointExtension>)"
         R"(<Depth>4</Depth><depth>x</depth></TrackPointExtension></wpt>)",
         {"trkpt|1|2|9|20.5|trkpt", "wpt|3|4|4|-|wpt"}},
        {"the reader's own patterns come first, and give way when their text is no number",
         R"(<trkpt lat="1" lon="2"><depth>1</depth><temperature>t</temperature><gpxtpx:TrackPointExtension>)"
         R"(<gpxtpx:depth>2</gpxtpx:depth><gpxtpx:wtemp>3</gpxtpx:wtemp></gpxtpx:TrackPointExtension></trkpt>)",
         {"trkpt|1|2|1|3|trkpt"}},
        {"a value only in its own kind of block, in the same case, its tags alike; an empty block holds none",
         R"(<wpt lat="1" lon="2"><gpxx:WaypointExtension><gpxx:wtemp>5</gpxx:wtemp><a:Depth>6</b:Depth>)"
         R"(</gpxx:WaypointExtension><gpxx:TrackPointExtension/><TrackPointExtension><DEPTH>7</DEPTH>)"
         R"(</TrackPointExtension><Depth>8</Depth></wpt>)",
         {"wpt|1|2|-|-|wpt"}},
        {"plain and gpxx values are read at any depth, prefixes of the two tags mixed",
         R"(<trkpt lat="1" lon="2"><extensions><x><gpxx:depth>7,5</depth>)"
         R"(<temperature> 12,5 </gpxx:temperature></x></extensions></trkpt>)",
         {"trkpt|1|2|7.5|12.5|trkpt"}},
        {"only the first depth is read, and Depth is not depth",
         R"(<wpt lat="1" lon="2"><Depth>4</Depth><depth>abc</depth><depth>5</depth></wpt>)",
         {"wpt|1|2|-|-|wpt"}},
        {"an unreadable coordinate skips the point; nan, 500 and -inf are read",
         R"(<wpt lat="1,234,5" lon="2"></wpt><wpt lat="nan" lon="500"></wpt><wpt lat="55,75" lon="-inf"></wpt>)",
         {"wpt|nan|500|-|-|wpt", "wpt|55.75|-inf|-|-|wpt"}},
        {"lat must come first and lon second, after Python white space",
         "<wpt lon=\"2\" lat=\"1\"></wpt><wpt lat=\"1\"lon=\"2\"></wpt><wpt lat=\"\" lon=\"2\"></wpt>"
         "<wpt\n\xC2\xA0lat=\"1\"\xE3\x80\x80lon=\"2\" ele=\"3\"\n></wpt><wpt\xC2\xADlat=\"5\" "
         "lon=\"6\"></wpt>",
         {"wpt|1|2|-|-|wpt"}},
        {"kinds come out mixed in document order",
         R"(<trkpt lat="1" lon="1"></trkpt><rtept lat="2" lon="2"></rtept><wpt lat="3" lon="3"></wpt>)"
         R"(<trkpt lat="4" lon="4"></trkpt>)",
         {"trkpt|1|1|-|-|trkpt", "rtept|2|2|-|-|rtept", "wpt|3|3|-|-|wpt", "trkpt|4|4|-|-|trkpt"}},
        {"a match takes in the points nested in it",
         R"(<wpt lat="1" lon="2"><trkpt lat="3" lon="4"><name>T</name></trkpt></wpt>)",
         {"T|1|2|-|-|wpt"}},
        {"a point needs its closing tag",
         R"(<wpt lat="1" lon="2"><name>A</name></trkpt><wptx lat="1" lon="2">)",
         {}},
    };
    return cases;
}

TEST(FallbackReader, ReadsTrickyPointsAsThePatternsDo) {
    for (const auto& c : fallback_cases()) {
        const auto points = UniversalGPXParser::_parse_gpx_fallback(c.text);
        // The written lines and the reference check each other: a mistake shared by both readers
        // shows in the first comparison, and a line that does not follow from the patterns shows
        // in the second.
        EXPECT_EQ(point_texts(points), c.expected) << c.what;
        EXPECT_EQ(point_texts(points), point_texts(reference().read(c.text))) << c.what;
    }
}

// The scanner must give exactly PCRE2's matches (finditer: left to right, no overlap).
void expect_same_matches(const std::string& text) {
    // PCRE2 gives its matches as one list, while the scanner hands them out one at a time and
    // keeps its place between calls; the index walks the list alongside it.
    const auto expected = reference().point.find_all(text);
    FallbackPointScanner scanner(text);
    std::size_t i = 0;
    while (const auto match = scanner.next()) {
        // Has to come before the list is indexed, since the scanner may give more matches than
        // PCRE2. An ASSERT in a helper ends just the helper; the caller goes on unless it checks
        // for the failure.
        ASSERT_LT(i, expected.size()) << "extra match in: " << text;
        const auto& g = expected[i++];
        const auto at = [&](const testing::Group& group) {
            return std::string_view(text).substr(group.begin, group.end - group.begin);
        };
        // The limits of the match are compared as well as its parts, because the search resumes at
        // the end of a match: a wrong end would shift the matches after it.
        ASSERT_EQ(match->begin, g[0].begin) << text;
        ASSERT_EQ(match->end, g[0].end) << text;
        ASSERT_EQ(point_kind_text(match->kind), at(g[1])) << text;
        ASSERT_EQ(match->lat, at(g[2])) << text;
        ASSERT_EQ(match->lon, at(g[3])) << text;
        ASSERT_EQ(match->body, at(g[4])) << text;
    }
    // Catches a scanner that stops early, which the loop above cannot notice.
    ASSERT_EQ(i, expected.size()) << "missing match in: " << text;
}

// N is deduced from the array, and the distribution includes both its limits, hence N - 1. The
// standard fixes the output of mt19937 but not that of the distributions, so one seed may give
// other texts with another standard library.
template <std::size_t N> std::string_view pick(std::mt19937& random, const std::string_view (&choices)[N]) {
    return choices[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}

// A text of one to three near-points: each part of the pattern is filled with a right or a wrong choice, so
// both matches and near misses are common.
std::string random_point_text(std::mt19937& random) {
    // The last two are near misses: "wptx" starts like a kind, and "trk" is the start of one.
    static const std::string_view kinds[] = {"wpt", "trkpt", "rtept", "wptx", "trk"};
    // The empty string, the soft hyphen (C2 AD) and the zero-width space (E2 80 8B) are not white
    // space to Python and must prevent a match; the others, among them U+0085 and 1C, are and must
    // allow one.
    static const std::string_view spaces[] = {" ",        " ",    "\n\t", "\xC2\xA0", "\xE3\x80\x80",
                                              "\xC2\x85", "\x1C", "",     "\xC2\xAD", "\xE2\x80\x8B"};
    // The empty value and the one with a quote inside break the attribute pattern. "1,2,3" fits
    // the pattern but is no number, so the scanner must report a match from which the reader makes
    // no point.
    static const std::string_view values[] = {"1", "2,5", "-3.5", "nan", "", "x\"", ">", "1,2,3"};
    // The last tail holds a '>' inside an attribute. The pattern ends the start tag at that '>',
    // so the characters after it belong to the body.
    static const std::string_view tails[] = {"", " ele=\"3\"", "/", " a=\">\""};
    // An end tag of another kind, a missing one or one with a blank before the '>' does not close
    // the point, whose body may then reach into the next near-point.
    static const std::string_view closings[] = {"</wpt>", "</trkpt>", "</rtept>", "", "</wpt >"};
    // The last piece is a whole start tag. Inside a matching point it is part of the body; after a
    // start that failed it can begin a match itself.
    static const std::vector<std::string_view> body = {"<name>",
                                                       "</name>",
                                                       "A",
                                                       " ",
                                                       "\xC2\xA0",
                                                       "<gpxx:depth>",
                                                       "</gpxx:depth>",
                                                       "<depth>",
                                                       "</depth>",
                                                       "<temperature>",
                                                       "</gpxx:temperature>",
                                                       "4,5",
                                                       "<",
                                                       "<Depth>",
                                                       "<gpxtpx:depth>",
                                                       "<wpt lat=\"9\" lon=\"9\">"};
    std::string text;
    for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n) {
        text.append("<").append(pick(random, kinds)).append(pick(random, spaces)).append("lat=\"");
        text.append(pick(random, values)).append("\"").append(pick(random, spaces)).append("lon=\"");
        text.append(pick(random, values)).append("\"").append(pick(random, tails)).append(">");
        text.append(testing::random_text(random, body, 8)).append(pick(random, closings));
    }
    return text;
}

TEST(FallbackReader, MatchesPcre2OnRandomTexts) {
    const std::vector<std::string_view> fragments = {"<wpt",
                                                     "<trkpt",
                                                     "<rtept",
                                                     "<wpt lat=\"1\" lon=\"2\">",
                                                     "<trkpt lat=\"3,5\" lon=\"4\">",
                                                     "<rtept lat=\"5\"\nlon=\"6\" a=\"b\">",
                                                     " ",
                                                     " ",
                                                     "\n",
                                                     "\xC2\xA0",
                                                     "\xE3\x80\x80",
                                                     "\xC2\x85",
                                                     "\x1C",
                                                     "\xC2\xAD",
                                                     "lat=\"",
                                                     "lon=\"",
                                                     " lat=\"",
                                                     " lon=\"",
                                                     "1",
                                                     "2,5",
                                                     "nan",
                                                     "\"",
                                                     "\"",
                                                     ">",
                                                     "/>",
                                                     "</wpt>",
                                                     "</trkpt>",
                                                     "</rtept>",
                                                     "<name>",
                                                     "</name>",
                                                     "A",
                                                     " B ",
                                                     "<gpxx:depth>",
                                                     "</gpxx:depth>",
                                                     "<depth>",
                                                     "</depth>",
                                                     "<temperature>",
                                                     "</gpxx:temperature>",
                                                     "<",
                                                     "x",
                                                     "&amp;"};
    // A fixed seed repeats the same texts in each run of one build, so a failure can be
    // reproduced.
    std::mt19937 random(7);
    std::size_t points = 0;
    for (int i = 0; i < 8000; ++i) {
        // Even rounds string loose pieces together, odd rounds use near-points, which come closer
        // to a full match.
        const std::string text =
            i % 2 == 0 ? testing::random_text(random, fragments, 24) : random_point_text(random);
        expect_same_matches(text);
        // A fatal failure in the helper does not end this test. Without the return, one fault
        // could be reported for thousands of texts.
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
        const auto expected = point_texts(reference().read(text));
        // Runs after the matches are known to agree, so a difference here points to the reading of
        // names, values or coordinates rather than to the scan.
        ASSERT_EQ(point_texts(UniversalGPXParser::_parse_gpx_fallback(text)), expected) << text;
        points += expected.size();
    }
    EXPECT_GT(points, 800u); // the texts do hold points
}

TEST(FallbackReader, FindsNamesAndValuesAsPcre2Does) {
    // Broken pieces such as "<", "/", "name>" and "gpxx:" can join into whole tags: "<", "/" and
    // "name>" make </name>. A finder that skips too far after a false start would miss these.
    const std::vector<std::string_view> fragments = {"<name>",
                                                     "</name>",
                                                     "name>",
                                                     "<gpxx:depth>",
                                                     "</gpxx:depth>",
                                                     "<depth>",
                                                     "</depth>",
                                                     "depth>",
                                                     "gpxx:",
                                                     "<temperature>",
                                                     "</gpxx:temperature>",
                                                     "</temperature>",
                                                     "<",
                                                     "/",
                                                     "A",
                                                     " ",
                                                     "5"};
    std::mt19937 random(11);
    std::size_t found = 0;
    for (int i = 0; i < 6000; ++i) {
        const std::string body = testing::random_text(random, fragments, 12);
        const auto name = ReferenceFallback::group(reference().name, body);
        const auto depth = ReferenceFallback::group(reference().depth, body);
        const auto temperature = ReferenceFallback::group(reference().temperature, body);
        // Both sides are optional views, so a missing name differs from an empty text, and two
        // found names are compared by their characters.
        ASSERT_EQ(find_fallback_name(body), name) << body;
        ASSERT_EQ(find_fallback_value(body, "depth"), depth) << body;
        ASSERT_EQ(find_fallback_value(body, "temperature"), temperature) << body;
        // Adds one for each of the three that was found, so a single body counts up to three
        // times.
        found += name.has_value() + depth.has_value() + temperature.has_value();
    }
    EXPECT_GT(found, 300u); // the bodies do hold names and values
}

// A body of one to three near-blocks: start tags with and without prefix or attributes, values right and
// wrong, end tags that close the block, another one, or none.
std::string random_block_body(std::mt19937& random) {
    // Three of these open a block: the two forms of TrackPointExtension with white space or an
    // attribute, and the plain prefixed ones count with them, whereas the self-closing tag, the
    // longer name, the double prefix and the slash before a blank must not.
    static const std::string_view starts[] = {"<gpxtpx:TrackPointExtension>", "<TrackPointExtension a=\"/\">",
                                              "<ns3:TrackPointExtension\n>",  "<TrackPointExtension/>",
                                              "<gpxx:WaypointExtension>",     "<gpxx:TrackPointExtensions>",
                                              "<a:b:TrackPointExtension>",    "<x:WaypointExtension/ >"};
    // The empty end leaves a block open, so it reaches on to a later end tag of its own name or to
    // the end of the body and takes in the blocks between.
    static const std::string_view ends[] = {"</gpxtpx:TrackPointExtension>", "</TrackPointExtension>",
                                            "</gpxx:WaypointExtension>", "</ns3:TrackPointExtension>", ""};
    // Value elements: an end tag that matches its start tag half of the time.
    static const std::string_view value_starts[] = {"<gpxtpx:depth>",  "<depth>",     "<gpxtpx:wtemp>",
                                                    "<gpxx:Depth>",    "<Depth a>",   "<Temperature>",
                                                    "<x:Temperature>", "<gpxx:depth>"};
    // Entry for entry these close the start tags above, so both arrays must keep the same length
    // and order.
    static const std::string_view value_ends[] = {"</gpxtpx:depth>",  "</depth>",     "</gpxtpx:wtemp>",
                                                  "</gpxx:Depth>",    "</Depth>",     "</Temperature>",
                                                  "</x:Temperature>", "</gpxx:depth>"};
    // The empty text and "<" cannot be values. ":" can: the finders return text, and whether it is
    // a number is not their concern.
    static const std::string_view texts[] = {"5", "", "4,5 ", "<", ":"};
    std::string body;
    for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n) {
        body.append(pick(random, starts));
        for (int v = std::uniform_int_distribution<int>(0, 3)(random); v > 0; --v) {
            // One index serves both arrays, which is how a start tag finds its own end tag two
            // lines further down.
            const std::size_t kind =
                std::uniform_int_distribution<std::size_t>(0, std::size(value_starts) - 1)(random);
            body.append(value_starts[kind]).append(pick(random, texts));
            // Otherwise an end tag is drawn from the whole list, which mostly gives one that does
            // not match.
            body.append(random() % 2 ? value_ends[kind] : pick(random, value_ends));
        }
        body.append(pick(random, ends));
    }
    return body;
}

TEST(FallbackReader, FindsExtensionBlockValuesAsPcre2Does) {
    const ReferenceFallback& r = reference();
    std::mt19937 random(13);
    std::size_t found = 0;
    for (int i = 0; i < 6000; ++i) {
        const std::string body = random_block_body(random);
        // These are the four lookups that ReferenceFallback::read makes inside blocks, the
        // scanner's result first in each pair. The views point into the body, which lives until
        // the round ends.
        const std::pair<std::optional<std::string_view>, std::optional<std::string_view>> cases[] = {
            {find_fallback_block_value(body, {"TrackPointExtension"}, "depth"),
             r.block_value(r.trackpoint_block, r.block_depth, body)},
            {find_fallback_block_value(body, {"TrackPointExtension"}, "wtemp"),
             r.block_value(r.trackpoint_block, r.block_wtemp, body)},
            {find_fallback_block_value(body, {"WaypointExtension", "TrackPointExtension"}, "Depth"),
             r.block_value(r.garmin_block, r.block_garmin_depth, body)},
            {find_fallback_block_value(body, {"WaypointExtension", "TrackPointExtension"}, "Temperature"),
             r.block_value(r.garmin_block, r.block_garmin_temperature, body)},
        };
        for (const auto& [ours, expected] : cases) {
            ASSERT_EQ(ours, expected) << body;
            found += expected.has_value();
        }
    }
    EXPECT_GT(found, 1000u); // the bodies do hold values
}

TEST(FallbackReader, MatchesPcre2OnTheTrickyCases) {
    for (const auto& c : fallback_cases()) {
        // Compares the limits of each match too, which the test on finished points cannot see. A
        // fatal failure ends the helper for that text alone, and the remaining cases still run.
        expect_same_matches(c.text);
    }
}

// The processor time one run of the pattern reader takes on the text, in seconds: time the process spends
// waiting for a processor while others run does not count (std::clock measures it on POSIX systems; with
// MSVC it is the wall clock, and the fastest of several runs stands in).
double fallback_seconds(const std::string& text, const std::vector<std::string>& expected) {
    // Only the call to the reader lies between the two clock readings; turning points into text
    // and comparing them stays outside the measured time.
    const std::clock_t start = std::clock();
    const auto points = UniversalGPXParser::_parse_gpx_fallback(text);
    const std::clock_t end = std::clock();
    // A run that is fast because it misses points, or finds too many, must not count as a pass.
    EXPECT_EQ(point_texts(points), expected);
    // The conversion to double comes before the division, which could otherwise drop the fraction
    // of a second where clock_t is an integer.
    return double(end - start) / CLOCKS_PER_SEC;
}

// Texts on which a backtracking regex engine takes time quadratic in their length: each opening tag searches
// the rest of the text for a closing tag, a '>' or a quote that is not there. The scan is linear: a text
// eight times as long takes about eight times as long to read, where a quadratic scan takes 64 times. The
// bound leaves room for caches and a busy machine on either side.
TEST(FallbackReader, ReadsUnclosedTagsInOnePass) {
    constexpr std::size_t times = 1'000;
    constexpr std::size_t longer = 8;
    // Lies between the two growths: 2.5 times the 8 of a linear scan, and about a third of the 64
    // of a quadratic one.
    constexpr double most_time_ratio = 20;
    // Each text is one part repeated, then the end. In the last case the first start tag takes
    // everything up to </wpt>; its body holds many <depth> tags but no </depth>, so the single
    // point has coordinates 1 and 2 and no depth.
    const struct {
        const char* what;
        const char* repeated_part;
        const char* end;
        std::vector<std::string> points;
    } cases[] = {
        {"no closing tag", R"(<wpt lat="1" lon="2">)", "", {}},
        {"no '>'", R"(<trkpt lat="1" lon="2" )", "", {}},
        {"no closing quote", R"(<rtept lat=")", "", {}},
        {"a name without its end tag", "<wpt lat=\"1\" lon=\"2\"><name>", "", {}},
        // The first opening tag takes everything up to the one closing tag at the end.
        {"one closing tag at the end", R"(<wpt lat="1" lon="2"><depth>)", "</wpt>", {"wpt|1|2|-|-|wpt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 1,000 parts here against 8,000 in the longer text, with the same end, so the two differ
        // in nothing but length.
        const std::string short_text = repeated(c.repeated_part, times) + c.end;
        const std::string long_text = repeated(c.repeated_part, longer * times) + c.end;
        // The fastest of a few runs: a run slowed by other work on the machine does not count.
        double short_seconds = std::numeric_limits<double>::infinity();
        // Starting from infinity, the first run sets the value and later ones can only lower it.
        for (int run = 0; run < 5; ++run) {
            short_seconds = std::min(short_seconds, fallback_seconds(short_text, c.points));
        }
        double long_seconds = std::numeric_limits<double>::infinity();
        // The condition holds at first because infinity is not below the bound. The loop ends at
        // the first run that meets it, so a linear reader usually needs one long run, while a slow
        // one gets five tries before the check below fails.
        for (int run = 0; run < 5 && !(long_seconds < most_time_ratio * short_seconds); ++run) {
            long_seconds = std::min(long_seconds, fallback_seconds(long_text, c.points));
        }
        EXPECT_LT(long_seconds, most_time_ratio * short_seconds)
            << short_seconds << " s for " << times << " tags, " << long_seconds << " s for "
            << longer * times;
    }
}

} // namespace
} // namespace orvenil
