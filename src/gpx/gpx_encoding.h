#pragma once

#include <string>
#include <string_view>

namespace orvenil {

// The encoding of a GPX file's bytes: a byte-order mark decides; otherwise bytes that are valid UTF-8 and
// hold no NUL byte are UTF-8; otherwise unmarked UTF-16 that opens with "<?"; otherwise an encoding named in
// the XML declaration (other than a UTF-8/16 label) when it is known; only then the detector's guess over the
// file's non-ASCII stretches, and UTF-8 when it names none.
std::string choose_gpx_encoding(std::string_view bytes);

// A GPX file's bytes as UTF-8 text without byte-order mark, decoded with choose_gpx_encoding's choice.
// Valid UTF-8 input is moved through without a copy. Throws DecodeError when that encoding cannot be used.
std::string decode_gpx_bytes(std::string bytes);

} // namespace orvenil
