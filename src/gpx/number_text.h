#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvenil {

// Reads a real number written with the syntax below; nothing when the text is no number.
// Syntax: surrounding white space (ASCII \t \n \v \f \r and blank, and non-ASCII Unicode white space, but
// not U+001C..U+001F); optional + or -; digits with an optional fraction ("5." and ".5" too) and an optional
// exponent; single underscores between digits; any Unicode decimal digit; inf, infinity, nan in any case.
// Out-of-range values become an infinity of their sign or zero. No hexadecimal forms.
std::optional<double> parse_real(std::string_view text);

// Every comma becomes a point, then parse_real. Nothing stays nothing.
std::optional<double> comma_to_dot(std::optional<std::string_view> value);

// True when the text reads as a number (no comma replacement) within [-90, 90]; false for nan.
bool is_valid_lat(std::string_view value);
// The same within [-180, 180].
bool is_valid_lon(std::string_view value);

// The text of a real number wherever no fixed count of decimals is given: the shortest round-trip digits,
// exponent form below 1e-4 and from 1e16 on (1e-05, 1e+16), otherwise positional with at least one
// fractional digit (5.0); "-0.0", "nan", "inf", "-inf".
std::string float_text(double x);

// "%.6f": exactly six decimals, correctly rounded; "nan", "inf", "-inf".
std::string fixed6_text(double x);

// Appends the same texts to a buffer without allocating a temporary.
void append_float_text(std::string& out, double x);
void append_fixed6_text(std::string& out, double x);

// Room for the longest of these texts: float_text's (a sign, 17 digits, a point and an exponent or up to 16
// more characters) and "%.6f" of the largest double (a sign, 309 digits, a point and 6 decimals).
inline constexpr std::size_t float_text_room = 48;
inline constexpr std::size_t fixed6_text_room = 330;

// The same texts written at `out`, which has room for them; give the end (hot paths of the table writers).
char* write_float_text(char* out, double x);
char* write_fixed6_text(char* out, double x);

} // namespace orvenil
