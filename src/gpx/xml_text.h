#pragma once

#include <string>
#include <string_view>

namespace orvenil {

// U+FFFD in UTF-8: what takes the place of a character that XML does not allow.
inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// The text with every character that XML 1.0 does not allow in a document replaced by U+FFFD: the C0 controls
// other than tab, LF and CR, U+FFFE and U+FFFF, and whatever is no character at all (a lone surrogate, a byte
// that is no UTF-8). Every text a writer puts into an XML file passes through here: names kept from an
// ill-formed file would otherwise make a file that no XML reader takes.
std::string xml_safe_text(std::string_view utf8);

// xml_safe_text(utf8) appended to out.
void append_xml_safe_text(std::string& out, std::string_view utf8);

} // namespace orvenil
