#pragma once

#include <cstddef>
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

// How many bytes at the start form valid UTF-8: the place of the first byte that does not, or the size.
std::size_t valid_utf8_length(std::string_view bytes);

// True when the decoder knows the encoding by this name.
bool is_known_encoding(std::string_view encoding_name);

// Decodes bytes in the named encoding (any name ICU knows: "cp866", "windows-1251", "UTF-16LE", ...) into
// UTF-8. Undecodable sequences become U+FFFD. A byte-order mark at the start is kept as U+FEFF.
// Throws DecodeError when the encoding is unknown.
std::string decode_to_utf8(std::string_view bytes, std::string_view encoding_name);

// The same, but throws DecodeError naming the first byte that has no character in the encoding
// (code page 1251 leaves 0x98 undefined).
std::string decode_to_utf8_strict(std::string_view bytes, std::string_view encoding_name);

} // namespace orvenil
