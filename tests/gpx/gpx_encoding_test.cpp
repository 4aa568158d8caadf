/*
 * Checks how raw GPX bytes become UTF-8 text. choose_gpx_encoding names the encoding by the first
 * evidence that settles it: a byte order mark, validity as UTF-8, the XML declaration, and last a
 * statistical detector. decode_gpx_bytes takes the same bytes, drops the mark and converts. The
 * inputs are put together from byte strings and the helpers utf16 and to_cp1251, so the right
 * answer is known from how they were built.
 */
#include "gpx/gpx_encoding.h"
#include "gpx/text_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orvenil {
namespace {

using namespace std::string_literals;

// "Озеро" (lake) in code page 1251.
const std::string lake_cp1251 = "\xCE\xE7\xE5\xF0\xEE";
// The same word takes 5 bytes in code page 1251 and 10 in UTF-8. The literal relies on the
// compiler storing string literals as UTF-8.
const std::string lake_utf8 = "Озеро";
// "Привет мир, это тестовый файл для рыбалки на озере" in code page 1251: long enough for the detector.
const std::string phrase_cp1251 =
    "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0, \xFD\xF2\xEE \xF2\xE5\xF1\xF2\xEE\xE2\xFB"
    "\xE9 \xF4\xE0\xE9\xEB \xE4\xEB\xFF \xF0\xFB\xE1\xE0\xEB\xEA\xE8 \xED\xE0 "
    "\xEE\xE7\xE5\xF0\xE5";

// Widens ASCII to two bytes per character with a zero as the high byte: '<' becomes 3C 00 in
// little-endian order and 00 3C in big-endian. No mark is added; callers prepend one where they
// need it. Non-ASCII text cannot pass through here, so Cyrillic code units are written out by hand
// below.
std::string utf16(std::string_view ascii, bool little_endian) {
    std::string out;
    for (char c : ascii) {
        out += little_endian ? c : '\0';
        out += little_endian ? '\0' : c;
    }
    return out;
}

const std::string cp1251_declaration = R"(<?xml version="1.0" encoding="windows-1251"?>)";

// The bytes are a std::string because some cases hold NUL bytes. In the first test the expected
// name is the right answer; in the second it is the one that must not come back.
struct ChoiceCase {
    const char* label;
    std::string bytes;
    const char* expected;
};

// Two rows depend on order. The UTF-32LE mark FF FE 00 00 begins with the UTF-16LE mark FF FE, so
// the longer one has to be tried first. ASCII under an ISO-8859-1 declaration is valid UTF-8, and
// that test comes before the declaration. The literals with NUL bytes need the s suffix, without
// which the string would end at the first NUL.
TEST(ChooseGpxEncoding, DecidesByMarkThenUtf8ThenDeclaration) {
    const ChoiceCase cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF<gpx/>", "UTF-8"},
        {"UTF-8 mark before invalid bytes", "\xEF\xBB\xBF<name>" + lake_cp1251, "UTF-8"},
        {"UTF-16LE mark", "\xFF\xFE" + utf16("<gpx/>", true), "UTF-16LE"},
        {"UTF-16BE mark", "\xFE\xFF" + utf16("<gpx/>", false), "UTF-16BE"},
        {"UTF-32LE mark wins over UTF-16LE", "\xFF\xFE\0\0<\0\0\0"s, "UTF-32LE"},
        {"UTF-32BE mark", "\0\0\xFE\xFF\0\0\0<"s, "UTF-32BE"},
        {"valid UTF-8 with one a-umlaut", "<gpx><name>K\xC3\xA4se</name></gpx>", "UTF-8"},
        {"valid UTF-8 beats a declaration", cp1251_declaration + "<name>" + lake_utf8 + "</name>", "UTF-8"},
        {"ISO-8859-1 declared over ASCII", R"(<?xml version="1.0" encoding="ISO-8859-1"?><gpx/>)", "UTF-8"},
        {"declared windows-1251", cp1251_declaration + "<name>" + lake_cp1251 + "</name>", "windows-1251"},
        {"declared in single quotes", "<?xml version='1.0' encoding='cp1251'?><name>" + lake_cp1251,
         "cp1251"},
        {"spaces around the equals sign", "<?xml version=\"1.0\" encoding = \"KOI8-R\" ?>" + lake_cp1251,
         "KOI8-R"},
        {"NUL byte sends ASCII past the UTF-8 test",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><gpx>\0</gpx>"s, "ISO-8859-1"},
        {"NUL byte, no declaration, detector sees ASCII", "<gpx>\0</gpx>"s, "UTF-8"},
    };
    for (const ChoiceCase& c : cases) {
        // A declared name comes back as the file spells it: cp1251 stays "cp1251" and is not
        // turned into "windows-1251".
        EXPECT_EQ(choose_gpx_encoding(c.bytes), c.expected) << c.label;
    }
}

TEST(ChooseGpxEncoding, IgnoresDeclarationsThatCannotBeUsed) {
    // The byte 0xFC cannot occur in UTF-8, so the validity test fails in these cases and the
    // declaration would be the next evidence. In the last case 250 blanks push the word encoding
    // to offset 269, beyond the part that is searched.
    const std::string latin1 = "<name>M\xFCller</name>";
    const ChoiceCase cases[] = {
        {"UTF-8 label over non-UTF-8 bytes", R"(<?xml version="1.0" encoding="UTF-8"?>)" + latin1, "UTF-8"},
        {"UTF-16 label without mark", R"(<?xml version="1.0" encoding="UTF-16"?>)" + latin1, "UTF-16"},
        {"unknown label", R"(<?xml version="1.0" encoding="no-such-charset"?>)" + latin1, "no-such-charset"},
        {"declaration not at the start", "<gpx><?xml version=\"1.0\" encoding=\"KOI8-R\"?>" + latin1,
         "KOI8-R"},
        {"declaration beyond the first bytes",
         "<?xml version=\"1.0\"" + std::string(250, ' ') + "encoding=\"KOI8-R\"?>" + latin1, "KOI8-R"},
    };
    for (const ChoiceCase& c : cases) {
        const std::string chosen = choose_gpx_encoding(c.bytes);
        // Here the expected field holds the rejected name. What is chosen in its place is left
        // open, as long as it is not UTF-16 and the decoder can work with it.
        EXPECT_NE(chosen, c.expected) << c.label;
        EXPECT_NE(chosen, "UTF-16") << c.label;
        EXPECT_NO_THROW(decode_to_utf8(c.bytes, chosen)) << c.label << ": " << chosen;
    }
}

TEST(ChooseGpxEncoding, AsksTheDetectorOnlyWithoutOtherEvidence) {
    // A long Cyrillic phrase is recognised; what comes back is the detector's own spelling.
    EXPECT_EQ(choose_gpx_encoding("<gpx><name>" + phrase_cp1251 + "</name></gpx>"), "WINDOWS-1251");

    // A single short name is beyond the detector (uchardet 0.0.7 says WINDOWS-1252): only a declaration
    // makes it exact. The markup still survives whatever it guesses.
    const std::string open = "<gpx><wpt lat=\"1\" lon=\"2\"><name>";
    const std::string close = "</name></wpt></gpx>";
    // The decoded name's length depends on the guess, so the markup is compared from both ends, by
    // the length of its ASCII parts, and the name between them is left out.
    const std::string guessed = decode_gpx_bytes(open + lake_cp1251 + close);
    EXPECT_EQ(guessed.substr(0, open.size()), open);
    EXPECT_EQ(guessed.substr(guessed.size() - close.size()), close);
    EXPECT_EQ(decode_gpx_bytes(cp1251_declaration + open + lake_cp1251 + close),
              cp1251_declaration + open + lake_utf8 + close);
}

// Cyrillic UTF-8 text in code page 1251 (А..я are 0xC0..0xFF, Ё 0xA8, ё 0xB8; other characters are ASCII).
std::string to_cp1251(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            continue;
        }
        // Joins the low five bits of the first byte with the low six of the second: D0 AF gives
        // 0x400 + 0x2F = 0x42F, the letter Я. The increment consumes the second byte, so the text
        // must not end after a lead byte.
        const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        // А..я are one unbroken run in both codes: 0x42F - 0x410 = 0x1F, and 0xC0 + 0x1F = 0xDF. Ё
        // and ё lie outside that run in both and are mapped singly.
        out += static_cast<char>(code == 0x401 ? 0xA8 : code == 0x451 ? 0xB8 : 0xC0 + (code - 0x410));
    }
    return out;
}

// A long ASCII track, then waypoints named in code page 1251, and no declaration: the detector must see the
// names wherever they lie, so that the long file reads exactly as the same file shortened does.
TEST(ChooseGpxEncoding, JudgesTheNonAsciiBytesWhereverTheyLie) {
    const std::string names[] = {"Яма у коряжника", "Бровка на выходе из залива", "Свал в старое русло",
                                 "Отмель за островом", "Ёлки у берега"};
    // Builds the same document with a track of at least track_bytes bytes; whole lines are added
    // until the size is reached, and 0 leaves the track empty. Only the names differ between the
    // two encodings, since the rest is ASCII.
    const auto gpx_file = [&](std::size_t track_bytes, bool cp1251) {
        std::string text = "<gpx><trk><trkseg>\n";
        while (text.size() < track_bytes) {
            text += "<trkpt lat=\"55.7512\" lon=\"37.6184\"><time>2024-06-01T05:00:00Z</time></trkpt>\n";
        }
        text += "</trkseg></trk>\n";
        for (const std::string& name : names) {
            text += "<wpt lat=\"55.75\" lon=\"37.61\"><name>" + (cp1251 ? to_cp1251(name) : name) +
                    "</name></wpt>\n";
        }
        return text + "</gpx>\n";
    };
    // Cuts away the track, so that files with tracks of different length can be compared. The text
    // "</trk>" matches neither </trkpt> nor </trkseg>.
    const auto waypoints = [](const std::string& text) { return text.substr(text.find("</trk>")); };
    const std::string expected = waypoints(gpx_file(0, false));

    const std::string short_file = gpx_file(200'000, true);
    // About five million ASCII bytes stand before the first name, so a detector shown just the
    // head of the file would find nothing to judge by.
    const std::string long_file = gpx_file(5'000'000, true);
    EXPECT_EQ(choose_gpx_encoding(short_file), "WINDOWS-1251");
    EXPECT_EQ(choose_gpx_encoding(long_file), "WINDOWS-1251");
    EXPECT_EQ(waypoints(decode_gpx_bytes(short_file)), expected);
    EXPECT_EQ(waypoints(decode_gpx_bytes(long_file)), expected);
}

TEST(ChooseGpxEncoding, UnmarkedUtf16IsKnownByItsDeclarationAndOtherwiseNeverFails) {
    const std::string document = R"(<?xml version="1.0"?><gpx><wpt lat="55.7" lon="37.6"/></gpx>)";
    // Without a mark the start of the declaration still shows the byte order: 3C 00 3F 00 against
    // 00 3C 00 3F. Validity as UTF-8 would not help, because ASCII text widened with NUL bytes is
    // formally valid UTF-8.
    EXPECT_EQ(choose_gpx_encoding(utf16(document, true)), "UTF-16LE");
    EXPECT_EQ(choose_gpx_encoding(utf16(document, false)), "UTF-16BE");
    for (bool little_endian : {true, false}) {
        EXPECT_EQ(decode_gpx_bytes(utf16(document, little_endian)), document);
        // Without a declaration nothing tells UTF-16; the text is still decoded somehow.
        const std::string bare = utf16("<gpx><wpt lat=\"55.7\" lon=\"37.6\"/></gpx>", little_endian);
        EXPECT_FALSE(choose_gpx_encoding(bare).empty());
        EXPECT_NO_THROW(decode_gpx_bytes(bare));
    }
    // One-byte inputs: FF starts the UTF-16LE mark and NUL starts the UTF-32BE one, so the mark
    // tests must cope with a text shorter than the mark they look for.
    EXPECT_NO_THROW(decode_gpx_bytes("\xFF"s));
    EXPECT_NO_THROW(decode_gpx_bytes("\0"s));
    EXPECT_EQ(decode_gpx_bytes(""), "");
}

TEST(DecodeGpxBytes, DropsTheMarkAndDecodes) {
    const std::string document = "<gpx><name>" + lake_utf8 + "</name></gpx>";
    EXPECT_EQ(decode_gpx_bytes("\xEF\xBB\xBF" + document), document);
    // A marked UTF-16 file with Cyrillic text: build it from the known code units of "Озеро".
    const std::string lake_utf16le = "\x1E\x04\x37\x04\x35\x04\x40\x04\x3E\x04";
    // The same five code units with the bytes of each pair swapped: О is U+041E, which is 1E 04
    // above and 04 1E here.
    const std::string lake_utf16be = "\x04\x1E\x04\x37\x04\x35\x04\x40\x04\x3E";
    EXPECT_EQ(decode_gpx_bytes("\xFF\xFE" + utf16("<gpx><name>", true) + lake_utf16le +
                               utf16("</name></gpx>", true)),
              document);
    EXPECT_EQ(decode_gpx_bytes("\xFE\xFF" + utf16("<gpx><name>", false) + lake_utf16be +
                               utf16("</name></gpx>", false)),
              document);
    // A UTF-8 mark before broken bytes: the mark still decides, the broken bytes become U+FFFD.
    EXPECT_EQ(decode_gpx_bytes("\xEF\xBB\xBF<a>\xC3</a>"), "<a>\xEF\xBF\xBD</a>");
}

TEST(DecodeGpxBytes, MovesValidUtf8WithoutCopying) {
    std::string plain = "<gpx><name>" + lake_utf8 + "</name></gpx>";
    const std::string expected = plain;
    // The address is taken before the move and matches afterwards only if the buffer itself was
    // handed over. The text has 34 bytes, too long for the usual small-string storage, whose
    // characters would be copied to a new address by a move.
    const char* const storage = plain.data();
    const std::string moved = decode_gpx_bytes(std::move(plain));
    EXPECT_EQ(moved, expected);
    EXPECT_EQ(moved.data(), storage);

    std::string marked = "\xEF\xBB\xBF" + expected;
    const char* const marked_storage = marked.data();
    const std::string unmarked = decode_gpx_bytes(std::move(marked));
    EXPECT_EQ(unmarked, expected);
    // The mark has to be removed inside the same buffer, by shifting the text three bytes forward;
    // returning a substring would give another address.
    EXPECT_EQ(unmarked.data(), marked_storage);
}

} // namespace
} // namespace orvenil
