#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace orvenil {

// A text could not be decoded: the encoding is unknown, or (strict decoding) a byte has no character.
class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool is_valid_utf8(std::string_view bytes);

// Decodes bytes in the named encoding (any name ICU knows: "cp866", "windows-1251", "UTF-16LE", ...) into
// UTF-8. Undecodable sequences become U+FFFD. A byte-order mark at the start is kept as U+FEFF.
// Throws DecodeError when the encoding is unknown.
std::string decode_to_utf8(std::string_view bytes, std::string_view encoding_name);

// The same, but throws DecodeError naming the first byte that has no character in the encoding
// (code page 1251 leaves 0x98 undefined).
std::string decode_to_utf8_strict(std::string_view bytes, std::string_view encoding_name);

// The encoding of a GPX file's bytes: a byte-order mark decides; otherwise bytes that are valid UTF-8 and
// hold no NUL byte are UTF-8; otherwise an encoding named in the XML declaration (other than a UTF-8/16
// label) when it is known; only then the detector's guess, and UTF-8 when it names none.
std::string choose_gpx_encoding(std::string_view bytes);

// A GPX file's bytes as UTF-8 text without byte-order mark, decoded with choose_gpx_encoding's choice.
// Valid UTF-8 input is moved through without a copy. Throws DecodeError when that encoding cannot be used.
std::string decode_gpx_bytes(std::string bytes);

} // namespace orvenil
