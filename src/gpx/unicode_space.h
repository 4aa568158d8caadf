#pragma once

#include <string_view>

namespace orvenil {

// White space as the reader's name rule knows it: ASCII \t \n \v \f \r, blank, U+001C..U+001F, U+0085,
// U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_unicode_space(char32_t code_point);

// The UTF-8 text without the white space above at either end. Invalid UTF-8 bytes are not white space.
std::string_view strip_unicode_space(std::string_view utf8);

} // namespace orvenil
