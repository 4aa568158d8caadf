/*
 * Checks how GPX text, bytes and files become point records, by comparing each parsed point with
 * one line of the form name|lat|lon|depth|temperature|kind, where "-" stands for a missing value.
 * Most tests are tables: a row's document gets its namespace URIs filled in, goes through
 * UniversalGPXParser, and its points are rendered and compared in order. The timed helpers do the
 * same with the fix time added after an "@". Which reader handled a document can be told from the
 * result, since a strict parse turns "&amp;" into "&" and the pattern reader leaves it as written.
 * Rows rely on this to prove the path taken as well as the values.
 */
#include "gpx/file_io.h"
#include "gpx/gpx_namespaces.h"
#include "gpx/gpx_reader.h"
#include "gpx/gpx_strict_parse.h"
#include "gpx/text_decoding.h"

#include "gpx/point_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orvenil {
namespace {

using testing::point_texts;
using testing::repeated;
using Points = std::vector<std::string>;

// Enters at parse_gpx_text, so the decoding of encodings is not exercised here;
// DecodesTheBytesFirst goes through parse_gpx_bytes for that.
Points read_text(std::string text) {
    return point_texts(UniversalGPXParser::parse_gpx_text(std::move(text)));
}

// Replaces the markers GPX10, GPX11, GPXX, TPX1 and TPX2 by the namespace URIs.
std::string with_namespaces(std::string text) {
    // The search is case-sensitive, so upper-case markers leave prefixes such as gpxx: and tpx: in
    // the same document alone. No marker is contained in another one; keep it so when adding one,
    // or the order of replacement starts to matter.
    const std::pair<std::string_view, std::string_view> markers[] = {{"GPX10", gpx_ns::gpx10},
                                                                     {"GPX11", gpx_ns::gpx11},
                                                                     {"GPXX", gpx_ns::gpxx},
                                                                     {"TPX1", gpx_ns::gpxtpx},
                                                                     {"TPX2", gpx_ns::gpxtpx_v2}};
    for (const auto& [marker, uri] : markers) {
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
            text.replace(at, marker.size(), uri);
            // Continues behind the inserted URI, so a marker that occurred inside its own URI
            // could not be replaced again without end.
            at += uri.size();
        }
    }
    return text;
}

// One table row: what is shown only when the comparison fails, text may hold namespace markers,
// and expected lists the points in the order the parser must return them.
struct ReaderCase {
    const char* what;
    std::string text;
    Points expected;
};

// Uses EXPECT_EQ, so one failing row does not hide the rows after it.
void expect_cases(const std::vector<ReaderCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(read_text(with_namespaces(c.text)), c.expected) << c.what;
    }
}

// An empty element and a blank one differ: without any text the name falls back to the kind, while
// blanks, including the no-break space &#160;, are trimmed to an empty name, so the line starts
// with "|". In the third point the comment is skipped and the child element ends the text: " A & B
// C " is trimmed to "A & B C", and "tail" is lost. In the second row, <name/> has no namespace and
// so is chosen before g0:name; being empty it gives "wpt", not "Ten".
TEST(StrictReader, NamesPointsFromTheFirstExistingNameElement) {
    expect_cases({
        {"empty name gives the kind, blanks give an empty name; text stops at the first child element",
         "<gpx><wpt lat=\"1\" lon=\"2\"><name></name></wpt><wpt lat=\"3\" lon=\"4\"><name> "
         "&#160;\t\n</name></wpt>"
         "<wpt lat=\"5\" lon=\"6\"><name> A &amp; B<!-- c --> C <b>x</b>tail</name></wpt>"
         "<rtept lat=\"7\" lon=\"8\"><name><![CDATA[Pier]]></name></rtept></gpx>",
         {"wpt|1|2|-|-|wpt", "|3|4|-|-|wpt", "A & B C|5|6|-|-|wpt", "Pier|7|8|-|-|rtept"}},
        {"no namespace before GPX 1.0 before GPX 1.1, whatever the document order; an empty first one "
         "decides",
         R"(<gpx xmlns:g0="GPX10" xmlns:g1="GPX11">)"
         R"(<wpt lat="1" lon="2"><g1:name>Eleven</g1:name><g0:name>Ten</g0:name><name>Plain</name></wpt>)"
         R"(<wpt lat="3" lon="4"><g1:name>Eleven</g1:name><g0:name>Ten</g0:name></wpt>)"
         R"(<wpt lat="5" lon="6"><g1:name>Eleven</g1:name></wpt>)"
         R"(<wpt lat="7" lon="8"><name/><g0:name>Ten</g0:name></wpt>)"
         R"(<wpt lat="9" lon="10"><o:name xmlns:o="urn:o">X</o:name><name>First</name><name>Second</name></wpt>)"
         R"(<wpt lat="11" lon="12"><desc><name>Nested</name></desc></wpt></gpx>)",
         {"Plain|1|2|-|-|wpt", "Ten|3|4|-|-|wpt", "Eleven|5|6|-|-|wpt", "wpt|7|8|-|-|wpt",
          "First|9|10|-|-|wpt", "wpt|11|12|-|-|wpt"}},
    });
}

// A default namespace applies to the point and its name alike, so both must be looked up with the
// namespace. In the last row the outer wpt is the root and yields nothing, although its
// coordinates are readable; only the inner one at 3, 4 comes out.
TEST(StrictReader, FindsPointsInNoNamespaceAndInBothGpxNamespaces) {
    expect_cases({
        {"GPX 1.1 default namespace",
         R"(<gpx xmlns="GPX11"><wpt lat="1" lon="2"><name>N</name></wpt></gpx>)",
         {"N|1|2|-|-|wpt"}},
        {"GPX 1.0 default namespace",
         R"(<gpx xmlns="GPX10"><trkpt lat="1" lon="2"><name>N</name></trkpt></gpx>)",
         {"N|1|2|-|-|trkpt"}},
        {"a point in another namespace is not read, and the parse succeeded, so no pattern reader either",
         R"(<gpx xmlns="urn:other"><wpt lat="1" lon="2"></wpt></gpx>)",
         {}},
        {"the root is never a point",
         R"(<wpt lat="1" lon="2"><wpt lat="3" lon="4"></wpt></wpt>)",
         {"wpt|3|4|-|-|wpt"}},
    });
}

TEST(StrictReader, TakesDepthAndTemperatureFromTheirCandidatesInOrder) {
    // GPX11 is the default namespace here, so an unprefixed <depth> in a row below belongs to the
    // point's own namespace and is its last direct candidate.
    const std::string open = R"(<gpx xmlns="GPX11" xmlns:gpxx="GPXX" xmlns:tpx="TPX1" xmlns:tpx2="TPX2">)";
    // Wraps the children in a single unnamed track point, which is why every expected line starts
    // with "trkpt|1|2".
    const auto doc = [&](const std::string& children) {
        return open + R"(<trkpt lat="1" lon="2">)" + children + "</trkpt></gpx>";
    };
    // Brings its own extensions element along. Placed after "<extensions/>" it therefore makes a
    // second one, which is how the row about the first extensions element is built.
    const auto tpx = [](const std::string& ns, const std::string& children) {
        return "<extensions><" + ns + ":TrackPointExtension>" + children + "</" + ns +
               ":TrackPointExtension></extensions>";
    };
    // Depth and temperature are searched separately, so they may come from different places: with
    // depth 8 in the tpx block and 9 and 7 in Garmin's, the result is 8 and 7. Falling through
    // works between candidate kinds, not within one. An empty gpxx:depth and a tpx:depth of "x"
    // lead on to the own depth 3, but a gpxx:depth of "x" followed by a second one of 5 gives no
    // depth.
    expect_cases({
        {"direct gpxx before gpxtpx before the own namespace",
         doc("<depth>3</depth><tpx:depth>2</tpx:depth><gpxx:depth>1</gpxx:depth>"
             "<temperature>6</temperature><tpx:temperature>5</tpx:temperature>"),
         {"trkpt|1|2|1|5|trkpt"}},
        {"an empty or unreadable candidate passes to the next",
         doc("<depth>3</depth><tpx:depth>x</tpx:depth><gpxx:depth></gpxx:depth>"),
         {"trkpt|1|2|3|-|trkpt"}},
        {"only the first element of a candidate kind is looked at",
         doc("<gpxx:depth>x</gpxx:depth><gpxx:depth>5</gpxx:depth>"),
         {"trkpt|1|2|-|-|trkpt"}},
        {"a depth in no namespace under a GPX 1.1 point is not its own",
         doc(R"(<depth xmlns="">4</depth>)"),
         {"trkpt|1|2|-|-|trkpt"}},
        {"TrackPointExtension v1: depth and wtemp, never atemp",
         doc(tpx("tpx", "<tpx:atemp>30</tpx:atemp><tpx:wtemp>20,5</tpx:wtemp><tpx:depth>3.24</tpx:depth>")),
         {"trkpt|1|2|3.24|20.5|trkpt"}},
        {"TrackPointExtension v2",
         doc(tpx("tpx2", "<tpx2:depth>4</tpx2:depth><tpx2:wtemp>5</tpx2:wtemp>")),
         {"trkpt|1|2|4|5|trkpt"}},
        {"Garmin WaypointExtension: Depth and Temperature",
         doc("<extensions><gpxx:WaypointExtension><gpxx:Temperature>22.33</gpxx:Temperature>"
             "<gpxx:Depth>3.58</gpxx:Depth></gpxx:WaypointExtension></extensions>"),
         {"trkpt|1|2|3.58|22.33|trkpt"}},
        {"the TrackPointExtension block comes before Garmin's, whatever the document order",
         doc("<extensions><gpxx:TrackPointExtension><gpxx:Depth>9</gpxx:Depth><gpxx:Temperature>7"
             "</gpxx:Temperature></gpxx:TrackPointExtension><tpx:TrackPointExtension><tpx:depth>8</tpx:depth>"
             "</tpx:TrackPointExtension></extensions>"),
         {"trkpt|1|2|8|7|trkpt"}},
        {"direct children come before the extensions",
         doc("<tpx:depth>1</tpx:depth>" + tpx("tpx", "<tpx:depth>8</tpx:depth>")),
         {"trkpt|1|2|1|-|trkpt"}},
        {"names are case-sensitive",
         doc("<extensions><tpx:TrackPointExtension><tpx:Depth>1</tpx:Depth></tpx:TrackPointExtension>"
             "<gpxx:WaypointExtension><gpxx:depth>2</gpxx:depth></gpxx:WaypointExtension></extensions>"
             "<gpxx:Depth>3</gpxx:Depth>"),
         {"trkpt|1|2|-|-|trkpt"}},
        {"nothing else nested is read",
         doc("<extensions><depth>1</depth><x><tpx:TrackPointExtension><tpx:depth>2</tpx:depth>"
             "</tpx:TrackPointExtension></x><tpx:TrackPointExtension><gpxx:depth>3</gpxx:depth>"
             "</tpx:TrackPointExtension></extensions>"),
         {"trkpt|1|2|-|-|trkpt"}},
        {"only the first extensions element counts",
         doc("<extensions/>" + tpx("tpx", "<tpx:depth>2</tpx:depth>")),
         {"trkpt|1|2|-|-|trkpt"}},
    });
}

// The start tags come as rtept 6, wpt 3, trkpt 1, wpt 4, wpt 5, trkpt 2. Point 5 closes before
// point 4 does but is listed after it, so the order follows the start tags, not the end tags. The
// name "Outer" stands after the nested point and must still go to the outer one.
TEST(StrictReader, GivesAllTrackPointsThenWaypointsThenRoutePoints) {
    expect_cases({
        {"kinds grouped, each in document order of its start tags, a nested point after its outer one",
         R"(<gpx><rte><rtept lat="6" lon="6"/></rte><wpt lat="3" lon="3"/><trk><trkseg><trkpt lat="1" lon="1"/>)"
         R"(</trkseg></trk><wpt lat="4" lon="4"><wpt lat="5" lon="5"><name>Inner</name></wpt><name>Outer</name>)"
         R"(</wpt><trkpt lat="2" lon="2"/></gpx>)",
         {"trkpt|1|1|-|-|trkpt", "trkpt|2|2|-|-|trkpt", "wpt|3|3|-|-|wpt", "Outer|4|4|-|-|wpt",
          "Inner|5|5|-|-|wpt", "rtept|6|6|-|-|rtept"}},
    });
}

TEST(StrictReader, GroupsKindsStablyWhateverTheirMix) {
    // A fixed seed makes every run build the same documents, so a failure can be repeated.
    std::mt19937 random(5);
    const char* const kinds[] = {"trkpt", "wpt", "rtept"};
    for (const int runs : {1, 3, 40}) { // kinds change after every one, three or forty points
        std::string text = "<gpx>";
        // Indexed like kinds, whose order is also the order of the output groups; joining the
        // three lists in turn gives the expected result.
        Points expected[3];
        // The inner loop advances i, and its own test of i keeps the total at 600 for a run length
        // that does not divide it.
        for (int i = 0; i < 600;) {
            // The same kind may be drawn twice in succession, so a stretch of one kind can be
            // longer than runs.
            const int kind = static_cast<int>(random() % 3);
            for (int n = 0; n < runs && i < 600; ++n, ++i) {
                // Every seventh point has no readable latitude and is left out.
                const std::string lat = i % 7 == 0 ? "x" : std::to_string(i);
                text += std::string("<") + kinds[kind] + " lat=\"" + lat + "\" lon=\"0\"/>";
                // Leaves out 0, 7, 14 up to 595, which is 86 of the 600 points. The gaps must not
                // disturb the order of the other 514.
                if (i % 7 != 0) {
                    expected[kind].push_back(std::string(kinds[kind]) + "|" + lat + "|0|-|-|" + kinds[kind]);
                }
            }
        }
        Points all;
        for (const Points& points : expected) {
            all.insert(all.end(), points.begin(), points.end());
        }
        EXPECT_EQ(read_text(text + "</gpx>"), all) << runs;
    }
}

// Of the six points three remain. "1,234,5" has two commas and is no number, one point has no lon,
// and p:lat is not lat. Blanks around "-inf" are ignored, and 1e400 is too large for a double and
// becomes inf. Code that uses the points must therefore expect nan, infinities and values such as
// 500.
TEST(StrictReader, ReadsCoordinatesWithoutRangeTest) {
    expect_cases({
        {"nan, 500, infinities and decimal commas are read; a bad or missing coordinate drops the point; an "
         "attribute with a prefix does not count",
         R"(<gpx xmlns:p="urn:p"><wpt lat="nan" lon="500"/><wpt lat="55,75" lon="37,61"/><wpt lat="1,234,5" )"
         R"(lon="2"/><wpt lat="1"/><wpt p:lat="1" lon="2"/><wpt lat=" -inf " lon="1e400"/></gpx>)",
         {"wpt|nan|500|-|-|wpt", "wpt|55.75|37.61|-|-|wpt", "wpt|-inf|inf|-|-|wpt"}},
    });
}

// A point's line followed by "@" and its fix time in seconds, or "@-" without one.
Points read_timed_text(std::string text) {
    // Replaces the namespace markers itself, unlike read_text, so callers pass the row's text as
    // it stands.
    Points lines;
    for (const PointRecord& point : UniversalGPXParser::parse_gpx_text(with_namespaces(std::move(text)))) {
        lines.push_back(testing::point_text(point) + "@" + testing::number_text(point.fix_time));
    }
    return lines;
}

// The counterpart of expect_cases for rows whose expected lines end in "@" and a time.
void expect_timed_cases(const std::vector<ReaderCase>& cases) {
    for (const auto& c : cases) {
        EXPECT_EQ(read_timed_text(c.text), c.expected) << c.what;
    }
}

// 2024-06-01T10:00:00Z and 07:00:00Z as `date -u -d TIME +%s` gives them.
const std::string ten_utc = "1717236000";
// This is 10800 seconds, or three hours, before ten_utc. A time of 10:00:00+03:00 must give this
// value, which shows that the offset is applied and not dropped.
const std::string seven_utc = "1717225200";

// The namespaces are tried in the same order as for names, but the rule for a bad value differs:
// an empty name decides, while a time that cannot be read passes to the next namespace. So "x"
// without a namespace followed by a GPX 1.1 time gives that time. Within one namespace only the
// first element counts, so "x" followed by a good time in the same namespace gives "@-". The line
// break inside the first track point's time is part of the test, as blanks around a time are
// ignored.
TEST(StrictReader, KeepsEachPointsFixTime) {
    expect_timed_cases({
        {"every kind has its time; none without a time or with one that is no time, and the point stays",
         R"(<gpx xmlns="GPX11" xmlns:gpxx="GPXX"><rte><rtept lat="5" lon="6"><time>soon</time></rtept></rte>)"
         R"(<wpt lat="3" lon="4"><time>2024-06-01T10:00:00+03:00</time><name>W</name></wpt>)"
         R"(<trk><trkseg><trkpt lat="1" lon="2"><name>A</name><time> 2024-06-01T10:00:00Z
            </time><gpxx:depth>7</gpxx:depth></trkpt><trkpt lat="1" lon="3"><name>B</name></trkpt>)"
         R"(<trkpt lat="1" lon="4"><time/></trkpt></trkseg></trk></gpx>)",
         {"A|1|2|7|-|trkpt@" + ten_utc, "B|1|3|-|-|trkpt@-", "trkpt|1|4|-|-|trkpt@-",
          "W|3|4|-|-|wpt@" + seven_utc, "rtept|5|6|-|-|rtept@-"}},
        {"no namespace before GPX 1.0 before GPX 1.1, whatever the document order; a text that is no time "
         "passes to the next",
         R"(<gpx xmlns:g0="GPX10" xmlns:g1="GPX11">)"
         R"(<wpt lat="1" lon="2"><g1:time>2024-06-01T01:00:00Z</g1:time><g0:time>2024-06-01T02:00:00Z</g0:time>)"
         R"(<time>2024-06-01T10:00:00Z</time></wpt>)"
         R"(<wpt lat="3" lon="4"><g1:time>2024-06-01T07:00:00Z</g1:time></wpt>)"
         R"(<wpt lat="5" lon="6"><g1:time>2024-06-01T10:00:00Z</g1:time><time>x</time></wpt></gpx>)",
         {"wpt|1|2|-|-|wpt@" + ten_utc, "wpt|3|4|-|-|wpt@" + seven_utc, "wpt|5|6|-|-|wpt@" + ten_utc}},
        {"GPX 1.0 as the default namespace",
         R"(<gpx xmlns="GPX10"><trk><trkseg><trkpt lat="1" lon="2"><time>2024-06-01T10:00:00Z</time>)"
         R"(</trkpt></trkseg></trk></gpx>)",
         {"trkpt|1|2|-|-|trkpt@" + ten_utc}},
        {"only the first of a kind, only a direct child, never another namespace",
         R"(<gpx xmlns="GPX11" xmlns:o="urn:o"><wpt lat="1" lon="2"><time>x</time>)"
         R"(<time>2024-06-01T10:00:00Z</time></wpt>)"
         R"(<wpt lat="3" lon="4"><extensions><time>2024-06-01T10:00:00Z</time></extensions>)"
         R"(<o:time>2024-06-01T10:00:00Z</o:time></wpt></gpx>)",
         {"wpt|1|2|-|-|wpt@-", "wpt|3|4|-|-|wpt@-"}},
    });
}

// The last wpt is never closed, which makes the XML broken and leaves that point out of the
// result: five start tags, four points. The unresolved "A&amp;" confirms that the pattern reader
// did the work.
TEST(FallbackReader, KeepsEachPointsFixTime) {
    expect_timed_cases({
        {"broken XML: the first time element of the point, with any prefix; none without one or for no time",
         R"(<gpx><wpt lat="1" lon="2"><name>A&amp;</name><time>2024-06-01T10:00:00Z</time></wpt>)"
         R"(<wpt lat="3" lon="4"><gpx:time>2024-06-01T07:00:00Z</gpx:time></wpt>)"
         R"(<wpt lat="5" lon="6"><time>noon</time></wpt><wpt lat="7" lon="8"><name>N</name></wpt>)"
         R"(<wpt lat="9" lon="9"></gpx>)",
         {"A&amp;|1|2|-|-|wpt@" + ten_utc, "wpt|3|4|-|-|wpt@" + seven_utc, "wpt|5|6|-|-|wpt@-",
          "N|7|8|-|-|wpt@-"}},
    });
}

// References resolved ("&amp;" read as "&") show that a strict parse read the point; the pattern reader keeps
// the raw text.
TEST(LenientReader, RepairsTheTextBeforeFallingBack) {
    using namespace std::string_literals;
    // Uses the prefixes gpxx and gpxtpx without declaring them, so it can only be parsed strictly
    // once declarations have been added to the root.
    const std::string point = R"(<wpt lat="1" lon="2"><name>A &amp; B</name><gpxx:depth>5</gpxx:depth>)"
                              R"(<gpxtpx:temperature>6</gpxtpx:temperature></wpt>)";
    // The first two rows differ only in the root tag, yet the temperature 6 is lost in the second,
    // because the pattern reader takes the gpxx depth but not this temperature. In the control
    // character row the literal is split after \x1F, since a following B would be read as another
    // hex digit, and the s suffix keeps the \0 and all that follows it in the string. In the row
    // that stays broken, the missing \x01 shows that the pattern reader gets the repaired text,
    // not the original.
    expect_cases({
        {"undeclared Garmin prefixes are declared on a root written \"<gpx \"",
         R"(<gpx version="1.1">)" + point + "</gpx>",
         {"A & B|1|2|5|6|wpt"}},
        {"without \"<gpx \" the pattern reader reads it",
         "<gpx>" + point + "</gpx>",
         {"A &amp; B|1|2|5|-|wpt"}},
        {"control characters and a missing root end: the second parse",
         "<gpx><wpt lat=\"1\" lon=\"2\"><name>A\x01\x1F"
         "B &amp; C\0</name></wpt>"s,
         {"AB & C|1|2|-|-|wpt"}},
        {"decimal commas before the first parse",
         R"(<gpx><wpt lat="55,75" lon="37,61"><name>&amp;</name></wpt>)",
         {"&|55.75|37.61|-|-|wpt"}},
        {"still broken: the pattern reader, on the repaired text",
         "<gpx><wpt lat=\"55,75\" lon=\"2\"><name>A\x01&amp;</name></wpt><wpt lat=\"3\" lon=\"4\"></gpx>",
         {"A&amp;|55.75|2|-|-|wpt"}},
        {"an undefined entity under an external DTD fails the parse, as in ElementTree",
         R"(<!DOCTYPE gpx SYSTEM "gpx.dtd"><gpx><wpt lat="1" lon="2"><name>A&nbsp;B</name></wpt></gpx>)",
         {"A&nbsp;B|1|2|-|-|wpt"}},
        {"an external entity is never loaded",
         R"(<!DOCTYPE gpx [<!ENTITY e SYSTEM "file:///etc/hostname">]>)"
         R"(<gpx><wpt lat="1" lon="2"><name>&e;</name></wpt></gpx>)",
         {"&e;|1|2|-|-|wpt"}},
        {"an empty text", "", {}},
    });
}

// Puts the byte order mark first and then two bytes for each unit. Я, U+042F, becomes 04 2F in
// big-endian order and 2F 04 otherwise.
std::string utf16(std::u16string_view text, bool big_endian) {
    std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}

TEST(LenientReader, DecodesTheBytesFirst) {
    // All four inputs below spell the same name in different encodings and must end in these UTF-8
    // bytes.
    const std::string expected = "\xD0\xAF\xD0\xBC\xD0\xB0|1|2|-|-|wpt"; // Яма
    EXPECT_EQ(point_texts(UniversalGPXParser::parse_gpx_bytes(
                  "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                  "<gpx><wpt lat=\"1\" lon=\"2\"><name>\xDF\xEC\xE0</name></wpt></gpx>")),
              Points{expected});
    const std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
                                u"<gpx><wpt lat=\"1\" lon=\"2\"><name>Яма</name></wpt></gpx>";
    // The declaration says only "UTF-16", so the byte order has to come from the mark at the
    // start.
    for (const bool big_endian : {false, true}) {
        EXPECT_EQ(point_texts(UniversalGPXParser::parse_gpx_bytes(utf16(text, big_endian))), Points{expected})
            << big_endian;
    }
    // The mark EF BB BF outweighs the declaration. Read as ISO-8859-1, the six bytes of the name
    // would become six characters instead of three.
    EXPECT_EQ(point_texts(UniversalGPXParser::parse_gpx_bytes(
                  "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                  "<gpx><wpt lat=\"1\" lon=\"2\"><name>\xD0\xAF\xD0\xBC\xD0\xB0</name></wpt></gpx>")),
              Points{expected});
}

// A missing file is reported by an exception, whereas empty or broken text gives an empty list.
// The file no-such.gpx must stay absent from the test data directory.
TEST(LenientReader, FailsOnlyWhenTheFileCannotBeRead) {
    EXPECT_THROW(
        UniversalGPXParser::parse_gpx_file(std::filesystem::path(ORVENIL_TEST_DATA_DIR) / "no-such.gpx"),
        FileError);
}

TEST(LenientReader, SurvivesHostileInput) {
    EXPECT_EQ(read_text("<"), Points{});

    // Nesting up to the strict parse's limit is read strictly (a resolved "&amp;" shows it); one level deeper
    // goes to the pattern reader, which takes the outermost point up to the first closing tag of its kind.
    const std::string named_point = R"(<wpt lat="1" lon="2"><name>&amp;</name>)";
    // The three levels taken off are the root, the point and its name, so the name lies exactly at
    // the limit. With a limit of 100 there would be 97 wrappers.
    const std::size_t wrappers = deepest_strict_nesting - 3; // below the root, above the point and its name
    EXPECT_EQ(read_text("<gpx>" + repeated("<a>", wrappers) + named_point + "</wpt>" +
                        repeated("</a>", wrappers) + "</gpx>"),
              Points{"&|1|2|-|-|wpt"});
    // Closes each name at once but the points only at the end, so every point lies inside the one
    // before it. The deepest element is the innermost name, at points + 2 levels counting the
    // root.
    const auto nested = [&](std::size_t points) {
        return UniversalGPXParser::parse_gpx_text("<gpx>" + repeated(named_point, points) +
                                                  repeated("</wpt>", points) + "</gpx>");
    };
    const std::size_t deepest_points = deepest_strict_nesting - 2;
    const auto deepest = nested(deepest_points);
    EXPECT_EQ(deepest.size(), deepest_points);
    // Outer points come before nested ones, so the last is the innermost; its resolved name shows
    // that the strict parse reached the bottom.
    EXPECT_EQ(deepest.back().name, "&");
    EXPECT_EQ(point_texts(nested(deepest_points + 1)), Points{"&amp;|1|2|-|-|wpt"});

    // Expat's amplification limit stops the entity bomb; the pattern reader then reads the raw text.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE gpx [<!ENTITY lol0 \"lol\">";
    // Each entity repeats the one before it ten times, so lol1 stands for 30 characters and lol9
    // for three thousand million, while the document itself stays small.
    for (int i = 1; i <= 9; ++i) {
        bomb += "<!ENTITY lol" + std::to_string(i) + " \"" +
                repeated("&lol" + std::to_string(i - 1) + ";", 10) + "\">";
    }
    bomb += R"(]><gpx><wpt lat="1" lon="2"><name>&lol9;</name></wpt></gpx>)";
    EXPECT_EQ(read_text(bomb), Points{"&lol9;|1|2|-|-|wpt"});

    const std::string long_name(1 << 20, 'N');
    // The first tail leaves the XML well formed; the second has an element that is never closed
    // and sends the text to the pattern reader. Both must return the name of 1048576 characters
    // whole.
    for (const std::string tail : {"</gpx>", "<broken></gpx>"}) {
        const auto points = UniversalGPXParser::parse_gpx_text(R"(<gpx><wpt lat="1" lon="2"><name>)" +
                                                               long_name + "</name></wpt>" + tail);
        // An ASSERT, because the next line reads points[0] and must not run on an empty list.
        ASSERT_EQ(points.size(), 1u) << tail;
        EXPECT_EQ(points[0].name, long_name) << tail;
    }

    std::mt19937 random(3);
    // Draws int values, as the standard does not allow a distribution over char; the cast below
    // makes bytes of them.
    std::uniform_int_distribution<int> byte(0, 255);
    for (int i = 0; i < 20; ++i) {
        std::string bytes(4096, '\0');
        for (char& b : bytes) {
            b = static_cast<char>(byte(random));
        }
        // Only the absence of an exception is tested, since nothing can be said about the points
        // found in random bytes.
        EXPECT_NO_THROW(UniversalGPXParser::parse_gpx_bytes(bytes));
        // Here the same bytes stand inside an opened point with good coordinates, so the readers
        // have a point to work on instead of noise from the first byte.
        EXPECT_NO_THROW(
            UniversalGPXParser::parse_gpx_bytes(R"(<gpx><wpt lat="1" lon="2">)" + bytes + "</wpt>"));
    }
}

} // namespace
} // namespace orvenil
