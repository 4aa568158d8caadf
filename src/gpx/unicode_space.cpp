#include "gpx/unicode_space.h"

#include <cstddef>
#include <cstdint>

#include <unicode/utf8.h>

namespace orvenil {

namespace {

// Every white-space character lies below U+3001, so it takes at most three bytes in UTF-8.
constexpr std::size_t max_space_bytes = 3;

// The code point of the whole byte range when it is exactly one valid UTF-8 character, else -1.
UChar32 single_code_point(const std::uint8_t* bytes, std::size_t length) {
    std::size_t i = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, i, length, c);
    return i == length ? c : -1;
}

bool is_space_code(UChar32 c) {
    return c >= 0 && is_unicode_space(static_cast<char32_t>(c));
}

// Bytes of the white-space character that starts the text, or 0.
std::size_t leading_space_length(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t i = 0;
    UChar32 c = 0;
    U8_NEXT(bytes, i, text.size(), c);
    return is_space_code(c) ? i : 0;
}

// Bytes of the white-space character that ends the text, or 0. Steps back over trail bytes to the byte
// that starts the last character; that byte is never the tail of an earlier sequence.
std::size_t trailing_space_length(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    for (std::size_t length = 1; length <= max_space_bytes && length <= text.size(); ++length) {
        const std::uint8_t* start = bytes + text.size() - length;
        if (U8_IS_TRAIL(*start)) {
            continue;
        }
        return is_space_code(single_code_point(start, length)) ? length : 0;
    }
    return 0;
}

} // namespace

bool is_unicode_space(char32_t code_point) {
    switch (code_point) {
    case U'\t':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U' ':
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return code_point >= 0x2000 && code_point <= 0x200A;
    }
}

std::string_view strip_unicode_space(std::string_view utf8) {
    while (!utf8.empty()) {
        const std::size_t length = leading_space_length(utf8);
        if (length == 0) {
            break;
        }
        utf8.remove_prefix(length);
    }
    while (!utf8.empty()) {
        const std::size_t length = trailing_space_length(utf8);
        if (length == 0) {
            break;
        }
        utf8.remove_suffix(length);
    }
    return utf8;
}

} // namespace orvenil
