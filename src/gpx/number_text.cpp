#include "gpx/number_text.h"

#include "gpx/unicode_space.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace orvenil {

namespace {

// Beyond these powers of ten a double is surely infinite or zero (its range is about 1e-324..1e308), so the
// value is decided without handing a huge exponent to the converter.
constexpr std::int64_t surely_infinite_power = 400;
constexpr std::int64_t surely_zero_power = -400;
// Exponents are summed with saturation; any bound far beyond the powers above will do.
constexpr std::int64_t exponent_cap = 1'000'000'000'000;
constexpr double infinity = std::numeric_limits<double>::infinity();

// 10^0 .. 10^22: every one of them is a double exactly.
constexpr double exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t exact_integer_limit = std::uint64_t{1} << 53;

// Coordinates and sonar values are nearly always plain decimals: an optional minus, digits, and optionally a
// point followed by digits ("21.9477193337", "-3"). Their value is the full syntax's value, found at a
// fraction of its cost. Nothing when the text is not a plain decimal or its value is out of range.
std::optional<double> plain_decimal_value(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    const bool negative = p != end && *p == '-';
    p += negative ? 1 : 0;
    std::uint64_t digits = 0; // all digits as one integer; at most 19 of them cannot overflow
    const auto take_digits = [&] {
        const char* const start = p;
        for (; p != end && static_cast<unsigned char>(*p - '0') < 10; ++p) {
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        }
        return static_cast<std::size_t>(p - start);
    };
    const std::size_t integer_digits = take_digits();
    if (integer_digits == 0) {
        return std::nullopt;
    }
    std::size_t fraction_digits = 0;
    if (p != end) {
        if (*p != '.') {
            return std::nullopt;
        }
        ++p;
        fraction_digits = take_digits();
        if (fraction_digits == 0 || p != end) {
            return std::nullopt;
        }
    }
    if (integer_digits + fraction_digits <= 19 && digits <= exact_integer_limit &&
        fraction_digits < std::size(exact_powers_of_ten)) {
        // Both numbers are exact doubles, and one division rounds correctly.
        const double value = static_cast<double>(digits) / exact_powers_of_ten[fraction_digits];
        return negative ? -value : value;
    }
    double value = 0.0;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// U+001C..U+001F count as white space for names, but a number never contains or is surrounded by them.
bool has_information_separator(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c >= 0x1C && c <= 0x1F; });
}

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

std::optional<double> special_value(std::string_view body) {
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        return infinity;
    }
    if (equals_ignoring_case(body, "nan")) {
        return std::nan("");
    }
    return std::nullopt;
}

// The value of a non-ASCII decimal digit (general category Nd) at pos, advancing past it; -1 otherwise.
int take_unicode_digit(std::string_view text, std::size_t& pos) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t next = pos;
    UChar32 c = 0;
    U8_NEXT(bytes, next, text.size(), c);
    if (c < 0 || u_charType(c) != U_DECIMAL_DIGIT_NUMBER) {
        return -1;
    }
    pos = next;
    return u_charDigitValue(c);
}

// What one pass over a decimal learns: whether it is well formed, whether the converter can take it as it
// is, and the power of ten of its first non-zero digit, which decides overflow and underflow.
class DecimalScan {
public:
    explicit DecimalScan(std::string_view decimal) : text(decimal) {}

    // True when the whole text is a decimal.
    bool scan() {
        digits_before_point = digit_part([this](int digit, std::int64_t index) {
            note_nonzero(digit, index, first_nonzero_before_point);
        });
        if (accept('.')) {
            digits_after_point = digit_part([this](int digit, std::int64_t index) {
                note_nonzero(digit, index, first_nonzero_after_point);
            });
        }
        if (digits_before_point + digits_after_point == 0) {
            return false;
        }
        if ((accept('e') || accept('E')) && !scan_exponent()) {
            return false;
        }
        return pos == text.size();
    }

    // ASCII digits only and no underscores: the converter can read the text as it is.
    bool is_plain() const { return plain; }

    bool has_nonzero() const { return first_nonzero_before_point || first_nonzero_after_point; }

    std::int64_t power_of_first_nonzero() const {
        const std::int64_t relative = first_nonzero_before_point
                                          ? digits_before_point - 1 - *first_nonzero_before_point
                                          : -1 - *first_nonzero_after_point;
        return relative + exponent;
    }

private:
    std::string_view text;
    std::size_t pos = 0;
    std::int64_t digits_before_point = 0;
    std::int64_t digits_after_point = 0;
    std::optional<std::int64_t> first_nonzero_before_point; // index from the left
    std::optional<std::int64_t> first_nonzero_after_point;  // index from the point
    std::int64_t exponent = 0;
    bool plain = true;

    static void note_nonzero(int digit, std::int64_t index, std::optional<std::int64_t>& first) {
        if (digit != 0 && !first) {
            first = index;
        }
    }

    bool accept(char c) {
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }

    int take_digit() {
        if (pos >= text.size()) {
            return -1;
        }
        const char c = text[pos];
        if (c >= '0' && c <= '9') {
            ++pos;
            return c - '0';
        }
        if (static_cast<unsigned char>(c) < 0x80) {
            return -1;
        }
        const int digit = take_unicode_digit(text, pos);
        if (digit >= 0) {
            plain = false;
        }
        return digit;
    }

    // digit ("_"? digit)*. Calls on_digit(digit, index) for each digit and gives how many there were. An
    // underscore not followed by a digit is left unread, so the text fails as a whole.
    template <typename OnDigit> std::int64_t digit_part(OnDigit on_digit) {
        std::int64_t count = 0;
        for (;;) {
            const std::size_t before = pos;
            if (count > 0 && accept('_')) {
                plain = false;
            }
            const int digit = take_digit();
            if (digit < 0) {
                pos = before;
                return count;
            }
            on_digit(digit, count++);
        }
    }

    bool scan_exponent() {
        const bool negative = accept('-');
        if (!negative) {
            accept('+');
        }
        std::int64_t magnitude = 0;
        const std::int64_t count = digit_part([&magnitude](int digit, std::int64_t) {
            magnitude = std::min(magnitude * 10 + digit, exponent_cap);
        });
        exponent = negative ? -magnitude : magnitude;
        return count > 0;
    }
};

// The decimal with underscores dropped and every digit made ASCII, for the converter.
std::string ascii_copy(std::string_view text) {
    std::string copy;
    copy.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char c = text[pos];
        if (static_cast<unsigned char>(c) < 0x80) {
            if (c != '_') {
                copy.push_back(c);
            }
            ++pos;
        } else {
            copy.push_back(static_cast<char>('0' + take_unicode_digit(text, pos)));
        }
    }
    return copy;
}

std::optional<double> convert(std::string_view ascii, std::int64_t power) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range) {
        return power > 0 ? infinity : 0.0;
    }
    if (error != std::errc() || end != ascii.data() + ascii.size()) {
        return std::nullopt;
    }
    return value;
}

// The unsigned value of a decimal; nothing when the text is no decimal.
std::optional<double> decimal_value(std::string_view body) {
    DecimalScan scan(body);
    if (!scan.scan()) {
        return std::nullopt;
    }
    if (!scan.has_nonzero()) {
        return 0.0;
    }
    const std::int64_t power = scan.power_of_first_nonzero();
    if (power > surely_infinite_power) {
        return infinity;
    }
    if (power < surely_zero_power) {
        return 0.0;
    }
    if (scan.is_plain()) {
        return convert(body, power);
    }
    return convert(ascii_copy(body), power);
}

// Shortest round-trip digits of a finite double and the power of ten of the first one.
struct ShortestDigits {
    bool negative = false;
    char digits[20] = {};
    int count = 0;
    int power = 0;
};

ShortestDigits shortest_digits(double x) {
    char text[float_text_room];
    const auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
    ShortestDigits shortest;
    const char* p = text;
    if (*p == '-') {
        shortest.negative = true;
        ++p;
    }
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            shortest.digits[shortest.count++] = *p;
        }
    }
    ++p; // 'e'
    if (*p == '+') {
        ++p;
    }
    std::from_chars(p, result.ptr, shortest.power);
    return shortest;
}

char* write_exponent_form(char* out, const ShortestDigits& d) {
    *out++ = d.digits[0];
    if (d.count > 1) {
        *out++ = '.';
        out = std::copy(d.digits + 1, d.digits + d.count, out);
    }
    *out++ = 'e';
    *out++ = d.power < 0 ? '-' : '+';
    const int magnitude = std::abs(d.power);
    if (magnitude < 10) {
        *out++ = '0';
    }
    return std::to_chars(out, out + 4, magnitude).ptr;
}

char* write_positional_form(char* out, const ShortestDigits& d) {
    if (d.power < 0) {
        *out++ = '0';
        *out++ = '.';
        out = std::fill_n(out, -d.power - 1, '0');
        return std::copy(d.digits, d.digits + d.count, out);
    }
    const int integer_digits = d.power + 1;
    const int from_digits = std::min(integer_digits, d.count);
    out = std::copy(d.digits, d.digits + from_digits, out);
    out = std::fill_n(out, integer_digits - from_digits, '0');
    *out++ = '.';
    if (d.count > integer_digits) {
        return std::copy(d.digits + integer_digits, d.digits + d.count, out);
    }
    *out++ = '0';
    return out;
}

// nan has no sign in these texts, infinities do. Nothing for a finite value.
std::string_view non_finite_text(double x) {
    if (std::isnan(x)) {
        return "nan";
    }
    if (std::isinf(x)) {
        return x < 0 ? "-inf" : "inf";
    }
    return {};
}

// "%.6f" of a finite value below 2^32 in magnitude, as the general conversion gives it but at a fraction of
// its cost (tables write millions of these): the magnitude times 10^6, rounded half to even to an integer.
// Veltkamp's split cuts the magnitude into two halves of 26 bits, each of whose products with 10^6 (14
// significant bits) is an exact double, so where the product lies against the halfway point is decided
// without rounding. Only for values below 2^32 in magnitude.
char* write_small_fixed6_text(char* out, double x) {
    const double magnitude = std::fabs(x);
    std::uint64_t millionths = 0;
    if (magnitude >= 1e-7) { // below, the product is under 0.1 and rounds to 0
        const double split = (0x1p27 + 1.0) * magnitude;
        const double high = split - (split - magnitude);
        const double low = magnitude - high;
        const double high_product = high * 1e6;
        const double low_product = low * 1e6;
        const double product = high_product + low_product; // below 2^52: its fraction is exact
        const double rounding_error = low_product - (product - high_product); // exact: the sum's lost part
        millionths = static_cast<std::uint64_t>(product);                     // the floor: it is positive
        const double beyond_half = ((product - static_cast<double>(millionths)) - 0.5) + rounding_error;
        if (beyond_half > 0.0 || (beyond_half == 0.0 && millionths % 2 == 1)) { // its sign is exact
            ++millionths;
        }
    }
    if (std::signbit(x)) {
        *out++ = '-';
    }
    out = std::to_chars(out, out + 12, millionths / 1'000'000).ptr; // at most ten digits below 2^32
    *out++ = '.';
    const auto fraction = static_cast<unsigned>(millionths % 1'000'000);
    for (const unsigned pair : {fraction / 10'000, fraction / 100 % 100, fraction % 100}) {
        *out++ = static_cast<char>('0' + pair / 10);
        *out++ = static_cast<char>('0' + pair % 10);
    }
    return out;
}

} // namespace

std::optional<double> parse_real(std::string_view text) {
    if (const auto value = plain_decimal_value(text)) {
        return value;
    }
    if (has_information_separator(text)) {
        return std::nullopt;
    }
    std::string_view body = strip_unicode_space(text);
    const bool negative = !body.empty() && body.front() == '-';
    if (!body.empty() && (body.front() == '-' || body.front() == '+')) {
        body.remove_prefix(1);
    }
    std::optional<double> value = special_value(body);
    if (!value) {
        value = decimal_value(body);
    }
    if (value && negative) {
        *value = -*value;
    }
    return value;
}

std::optional<double> comma_to_dot(std::optional<std::string_view> value) {
    if (!value) {
        return std::nullopt;
    }
    if (const auto plain = plain_decimal_value(*value)) {
        return plain; // holds no comma
    }
    if (value->find(',') == std::string_view::npos) {
        return parse_real(*value);
    }
    std::string text(*value);
    std::replace(text.begin(), text.end(), ',', '.');
    return parse_real(text);
}

bool is_valid_lat(std::string_view value) {
    const std::optional<double> x = parse_real(value);
    return x && *x >= -90.0 && *x <= 90.0; // false for nan: every comparison with it is false
}

bool is_valid_lon(std::string_view value) {
    const std::optional<double> x = parse_real(value);
    return x && *x >= -180.0 && *x <= 180.0;
}

char* write_float_text(char* out, double x) {
    if (const std::string_view special = non_finite_text(x); !special.empty()) {
        return std::copy(special.begin(), special.end(), out);
    }
    const ShortestDigits digits = shortest_digits(x);
    if (digits.negative) {
        *out++ = '-';
    }
    const bool exponent_form = digits.power < -4 || digits.power >= 16;
    return exponent_form ? write_exponent_form(out, digits) : write_positional_form(out, digits);
}

char* write_fixed6_text(char* out, double x) {
    if (const std::string_view special = non_finite_text(x); !special.empty()) {
        return std::copy(special.begin(), special.end(), out);
    }
    if (std::fabs(x) < 0x1p32) {
        return write_small_fixed6_text(out, x);
    }
    return std::to_chars(out, out + fixed6_text_room, x, std::chars_format::fixed, 6).ptr;
}

void append_float_text(std::string& out, double x) {
    char text[float_text_room];
    out.append(text, write_float_text(text, x));
}

void append_fixed6_text(std::string& out, double x) {
    char text[fixed6_text_room];
    out.append(text, write_fixed6_text(text, x));
}

std::string float_text(double x) {
    std::string text;
    append_float_text(text, x);
    return text;
}

std::string fixed6_text(double x) {
    std::string text;
    append_fixed6_text(text, x);
    return text;
}

} // namespace orvenil
