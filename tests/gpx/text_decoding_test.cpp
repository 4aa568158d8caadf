/*
 * Checks the conversion of bytes in a named encoding to UTF-8 and the test for valid UTF-8. The
 * lenient decoder puts U+FFFD in place of what it cannot decode, while the strict one throws a
 * DecodeError that names the byte, its position and the encoding. Both throw for an encoding they
 * do not know. Expected texts are mostly written as raw bytes, so that boundaries and replacement
 * characters can be seen exactly.
 */
#include "gpx/text_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace orvenil {
namespace {

using namespace std::string_literals;

// "Озеро" (lake) in code page 1251.
const std::string lake_cp1251 = "\xCE\xE7\xE5\xF0\xEE";
// Each of the five letters takes one byte in code page 1251 and two here, so 5 bytes become 10.
const std::string lake_utf8 = "Озеро";

std::string repeated(std::string_view text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

TEST(DecodeToUtf8, CodePage866DefinesEveryByte) {
    std::string all_bytes;
    for (int byte = 0; byte < 256; ++byte) {
        all_bytes += static_cast<char>(byte);
    }
    for (const char* name : {"cp866", "IBM866"}) {
        std::string text;
        ASSERT_NO_THROW(text = decode_to_utf8_strict(all_bytes, name)) << name;
        EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << name;
        EXPECT_EQ(text.substr(0, 128), all_bytes.substr(0, 128)) << name;
        // The lower half is ASCII and keeps one byte per character, so the first Cyrillic letter
        // starts at offset 128; three letters take 6 bytes.
        EXPECT_EQ(text.substr(128, 6), "АБВ") << name;
        EXPECT_EQ(text.substr(text.size() - 5), "\xE2\x96\xA0\xC2\xA0") << name; // U+25A0 U+00A0
    }
}

TEST(DecodeToUtf8, CodePage1251LeavesByte0x98Undefined) {
    for (const char* name : {"windows-1251", "cp1251"}) {
        EXPECT_EQ(decode_to_utf8("\xC0\x98\xC1\x98", name), "А\xEF\xBF\xBDБ\xEF\xBF\xBD") << name;
        try {
            // Six bytes of <name> and three letters come before 0x98, so its zero-based position
            // is 9. The message must carry the encoding name as the caller wrote it.
            decode_to_utf8_strict("<name>\xCE\xE7\xE5\x98\xF0</name>", name);
            ADD_FAILURE() << name << ": no DecodeError";
        } catch (const DecodeError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Байт 0x98 в позиции 9 не является символом кодировки " + std::string(name));
        }
        std::string every_other_byte;
        for (int byte = 0; byte < 256; ++byte) {
            if (byte != 0x98) {
                every_other_byte += static_cast<char>(byte);
            }
        }
        std::string text;
        ASSERT_NO_THROW(text = decode_to_utf8_strict(every_other_byte, name)) << name;
        EXPECT_EQ(text.find("\xEF\xBF\xBD"), std::string::npos) << name;
        EXPECT_NE(text.find("АБВ"), std::string::npos) << name;
    }
}

TEST(DecodeToUtf8, SubstitutesReplacementCharacter) {
    struct Case {
        std::string bytes;
        const char* encoding;
        std::string expected;
    };
    // The s suffix keeps zero bytes, at which a plain literal would end. The cut sequence E2 82
    // gives one replacement character, not one per byte, and the lone surrogate D800 is replaced
    // while the A after it survives. In the last case 20005 bytes become 40010.
    const Case cases[] = {
        // ICU's own substitute for some code pages would be U+001A.
        {"a\xA5z", "ISO-8859-3", "a\xEF\xBF\xBDz"},
        {"a\xA0z", "Shift_JIS", "a\xEF\xBF\xBDz"},
        {"a\xFFz", "UTF-8", "a\xEF\xBF\xBDz"},
        {"a\xE2\x82", "UTF-8", "a\xEF\xBF\xBD"},
        {"\x00\xD8\x41\x00"s, "UTF-16LE",
         "\xEF\xBF\xBD"
         "A"},
        // A mark is text here: only the GPX reader drops it.
        {"\xEF\xBB\xBFz", "UTF-8", "\xEF\xBB\xBFz"},
        {"\xFF\xFEz\0"s, "UTF-16LE", "\xEF\xBB\xBFz"},
        // Twice as long in UTF-8: the output grows while converting.
        {std::string(20000, '\xC0') + lake_cp1251, "cp1251", repeated("А", 20000) + lake_utf8},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode_to_utf8(c.bytes, c.encoding), c.expected) << c.encoding;
    }
}

TEST(DecodeToUtf8, StrictNamesTheFirstBadByteAndItsPosition) {
    struct Case {
        std::string bytes;
        const char* encoding;
        const char* message;
    };
    // Positions are byte offsets from the start of the whole input. For the cut sequence E2 82 the
    // lead byte is named, not the end of the input. "ab\xFF" is split from "cd" because the hex
    // escape would otherwise take in c and d.
    const Case cases[] = {
        {"ab\xFF"
         "cd",
         "UTF-8", "Байт 0xFF в позиции 2 не является символом кодировки UTF-8"},
        {"ab\xE2\x82", "UTF-8", "Байт 0xE2 в позиции 2 не является символом кодировки UTF-8"},
        {std::string(10000, 'a') + "\xA5", "ISO-8859-3",
         "Байт 0xA5 в позиции 10000 не является символом кодировки ISO-8859-3"},
        {std::string(10000, 'a') + "\x98", "cp1251",
         "Байт 0x98 в позиции 10000 не является символом кодировки cp1251"},
    };
    for (const Case& c : cases) {
        try {
            decode_to_utf8_strict(c.bytes, c.encoding);
            ADD_FAILURE() << c.message << ": no DecodeError";
        } catch (const DecodeError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(DecodeToUtf8, UnknownEncodingIsNamed) {
    for (bool strict : {false, true}) {
        try {
            strict ? decode_to_utf8_strict("abc", "no-such-charset")
                   : decode_to_utf8("abc", "no-such-charset");
            ADD_FAILURE() << "no DecodeError";
        } catch (const DecodeError& error) {
            // Only the presence of the name is checked, so the rest of the wording is free to
            // change.
            EXPECT_NE(std::string(error.what()).find("no-such-charset"), std::string::npos) << error.what();
        }
    }
}

TEST(IsValidUtf8, AcceptsWellFormedAndRejectsTheRest) {
    const std::string ascii_block(16, 'a');
    struct Case {
        const char* label;
        std::string bytes;
        bool valid;
    };
    // Several bad cases sit just past a limit: E0 9F BF would spell U+07FF in three bytes, F0 8F
    // BF BF would spell U+FFFF in four, and F4 90 80 80 would be U+110000. The 16-byte blocks
    // place multibyte text and bad bytes right at or after the end of an ASCII run.
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII with NUL", "abc\0def"s, true},
        {"two-byte", "\xC3\xA4", true},
        {"three-byte", "\xE2\x82\xAC", true},
        {"four-byte", "\xF0\x9D\x84\x9E", true},
        {"last before surrogates U+D7FF", "\xED\x9F\xBF", true},
        {"first after surrogates U+E000", "\xEE\x80\x80", true},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        {"multibyte after a fast ASCII block", ascii_block + "\xD0\x9E" + ascii_block, true},
        {"overlong NUL", "\xC0\x80", false},
        {"overlong two-byte C1", "\xC1\xBF", false},
        {"overlong three-byte", "\xE0\x9F\xBF", false},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", false},
        {"surrogate U+D800", "\xED\xA0\x80", false},
        {"surrogate U+DFFF", "\xED\xBF\xBF", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead byte F5", "\xF5\x80\x80\x80", false},
        {"byte FF", "\xFF", false},
        {"lone continuation", "a\x80", false},
        {"truncated two-byte at end", "abc\xC3", false},
        {"truncated three-byte at end", "\xE2\x82", false},
        {"truncated four-byte at end", ascii_block + "\xF0\x9D\x84", false},
        {"missing continuation", "\xE2\x28\xA1", false},
        {"bad byte after a fast ASCII block", ascii_block + "a\x80" + ascii_block, false},
        {"bad byte at the end of a 16-byte block", std::string(15, 'a') + "\xFF" + ascii_block, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.label;
        // The valid length must equal the size just when the text is valid, which for empty text
        // means 0 and 0. In the check below, 16 ASCII bytes, two for the Cyrillic letter and one
        // for the a precede the bad E2, which makes 19.
        EXPECT_EQ(valid_utf8_length(c.bytes) == c.bytes.size(), c.valid) << c.label;
    }
    // The valid length stops at the first byte of the first bad sequence.
    EXPECT_EQ(valid_utf8_length(ascii_block + "\xD0\x9E" + "a\xE2\x28\xA1" + ascii_block), 19u);
    // The sequence lacks its fourth byte, so none of the three counts.
    EXPECT_EQ(valid_utf8_length("\xF0\x9D\x84"), 0u);
}

} // namespace
} // namespace orvenil
