#include "gpx/xml_text.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace orvenil {

namespace {

bool allowed_in_xml(UChar32 c) {
    if (c < 0x20) {
        return c == '\t' || c == '\n' || c == '\r';
    }
    return c != 0xFFFE && c != 0xFFFF; // ill-formed bytes and surrogates arrive as a negative c
}

bool is_trail(std::uint8_t byte, std::uint8_t low, std::uint8_t high) {
    return byte >= low && byte <= high;
}

// A surrogate written as if it were a character (ED A0..BF 80..BF, as CESU-8 and WTF-8 do) is one character
// that is no character: one replacement, where a UTF-8 decoder would count three broken bytes.
std::int32_t surrogate_end(const std::uint8_t* bytes, std::int32_t start, std::int32_t length) {
    if (length - start >= 3 && bytes[start] == 0xED && is_trail(bytes[start + 1], 0xA0, 0xBF) &&
        is_trail(bytes[start + 2], 0x80, 0xBF)) {
        return start + 3;
    }
    return start;
}

} // namespace

void append_xml_safe_text(std::string& out, std::string_view utf8) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    std::int32_t start = 0;
    while (start < length) {
        std::int32_t next = start;
        UChar32 c = 0;
        U8_NEXT(bytes, next, length, c);
        if (allowed_in_xml(c)) {
            out.append(utf8.data() + start, static_cast<std::size_t>(next - start));
        } else {
            out += replacement_character;
            next = std::max(next, surrogate_end(bytes, start, length));
        }
        start = next;
    }
}

std::string xml_safe_text(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    append_xml_safe_text(out, utf8);
    return out;
}

} // namespace orvenil
