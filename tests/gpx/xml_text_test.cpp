#include "gpx/xml_text.h"

#include "gpx/file_io.h"
#include "gpx/gpx_reader.h"
#include "gpx/gpx_route_writer.h"
#include "support/golden_file.h"
#include "support/temp_dir.h"

#include <expat.h>
#include <gtest/gtest.h>

#include <string>

namespace orvenil {
namespace {

const std::string fffd(replacement_character);

// Each character that XML 1.0 does not allow, as UTF-8 (or as bytes that are no UTF-8 at all).
const struct {
    const char* what;
    std::string bytes;
} not_allowed[] = {
    {"NUL", std::string(1, '\0')},
    {"U+0001", "\x01"},
    {"U+0008", "\x08"},
    {"U+000B", "\x0B"},
    {"U+000C", "\x0C"},
    {"U+001F", "\x1F"},
    {"U+FFFE", "\xEF\xBF\xBE"},
    {"U+FFFF", "\xEF\xBF\xBF"},
    {"a lone high surrogate", "\xED\xA0\x80"},
    {"a lone low surrogate", "\xED\xBF\xBF"},
    {"a byte that is no UTF-8", "\xFF"},
    {"a cut sequence", "\xD0"},
};

// True when expat, a strict XML reader, takes the whole document.
bool well_formed(const std::string& document) {
    XML_Parser parser = XML_ParserCreate(nullptr);
    const bool parsed =
        XML_Parse(parser, document.data(), static_cast<int>(document.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    return parsed;
}

TEST(XmlSafeTextTest, ReplacesEachCharacterXmlDoesNotAllow) {
    for (const auto& c : not_allowed) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(xml_safe_text("a" + c.bytes + "b"), "a" + fffd + "b");
    }
}

TEST(XmlSafeTextTest, KeepsEveryAllowedCharacter) {
    const std::string allowed = "tab\t LF\n CR\r \x7F \xC2\x80 é Ж \xEE\x80\x80 \xEF\xBF\xBD \xEF\xBF\xBD "
                                "\xF0\x9F\x90\x9F \xF4\x8F\xBF\xBF";
    EXPECT_EQ(xml_safe_text(allowed), allowed);
    EXPECT_EQ(xml_safe_text(""), "");
}

// A route made of points whose names hold each character is a document that XML readers take, with U+FFFD
// in the character's place.
TEST(XmlSafeTextTest, TheRouteGpxIsWellFormedWhateverTheNames) {
    for (const auto& c : not_allowed) {
        SCOPED_TRACE(c.what);
        const std::string name = "a" + c.bytes + "b";
        const std::string document =
            GPXRouteExporter({PointRecord::manual(name, 1, 2, name, 3.0)}, name).document_text();
        EXPECT_TRUE(well_formed(document)) << document;
        EXPECT_EQ(document.find(c.bytes), std::string::npos);
        EXPECT_NE(document.find("<name>a" + fffd + "b</name>"), std::string::npos);
    }
}

using XmlSafeRouteFileTest = orvenil::testing::TempDirTest;

// The pattern reader keeps a name from a file that no XML reader takes; the route made of it is well-formed.
TEST_F(XmlSafeRouteFileTest, ANameKeptFromAnIllFormedFileIsReplacedInTheRoute) {
    const std::filesystem::path input = dir_ / "ill-formed.gpx";
    write_file_atomically(input, "<gpx><wpt lat=\"55.5\" lon=\"37.5\"><name>Яма\xEF\xBF\xBF</name></wpt>");
    const std::vector<PointRecord> points = UniversalGPXParser::parse_gpx_file(input);
    ASSERT_EQ(points.size(), 1u);
    ASSERT_EQ(points[0].name, "Яма\xEF\xBF\xBF") << "the reader no longer keeps the character";
    const std::filesystem::path route = dir_ / "route.gpx";

    GPXRouteExporter(points, "R").export_file(route);

    const std::string written = orvenil::testing::read_binary(route);
    EXPECT_TRUE(well_formed(written)) << written;
    EXPECT_EQ(UniversalGPXParser::parse_gpx_file(route).at(0).name, "Яма" + fffd);
}

} // namespace
} // namespace orvenil
