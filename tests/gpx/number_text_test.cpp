/*
 * Tests both directions between text and double: the readers parse_real, comma_to_dot and the
 * coordinate checks, and the writers float_text and fixed6_text with their appending forms. Tables
 * fix which spellings are accepted, refused and produced. Seeded random runs then compare the
 * short ways with std::from_chars and std::to_chars, or send written text back through parse_real.
 * Many comparisons look at the bits, because == would miss a lost sign of zero.
 */
#include "gpx/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace orvenil {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
const double nan_value = std::numeric_limits<double>::quiet_NaN();

// Same double, bit for bit: tells -0.0 from 0.0 and a neighbour from the value; any nan matches a nan.
::testing::AssertionResult same_double(std::optional<double> actual, double expected) {
    // An empty optional has to be ruled out before the value is read below.
    if (!actual) {
        return ::testing::AssertionFailure() << "no number";
    }
    // Nan values may differ in sign and payload bits, so being nan is enough. Other values must
    // have equal bits, as 0.0 == -0.0 would otherwise let a wrong sign pass.
    if (std::isnan(expected)
            ? std::isnan(*actual)
            : std::bit_cast<std::uint64_t>(*actual) == std::bit_cast<std::uint64_t>(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "read " << float_text(*actual) << ", expected " << float_text(expected);
}

struct Accepted {
    std::string_view text;
    double value;
};

// Underscores are dropped from mantissa and exponent alike: "1_0.2_5e1_0" is 10.25 times 10^10, or
// 102500000000. Words are read without regard to case, and a sign before nan is accepted. A zero
// mantissa stays zero however large the exponent is.
TEST(ParseReal, ReadsNumbers) {
    // The rounding cases sit at borders. 9007199254740993 is 2^53 + 1, halfway between two
    // doubles, and goes to the even one, 9007199254740992. 2.4703282292062327e-324 lies just below
    // half of the smallest subnormal and becomes zero, while the same number ending in 8 lies just
    // above and becomes 5e-324.
    const Accepted cases[] = {
        {"5", 5.0},
        {"-5", -5.0},
        {"+5", 5.0},
        {"5.", 5.0},
        {".5", 0.5},
        {"-.5e1", -5.0},
        {"55.1", 55.1},
        {"1e5", 1e5},
        {"1E+5", 1e5},
        {"2.5e-7", 2.5e-7},
        {"-0", -0.0},
        {"0e999999999999999999999", 0.0},
        // surrounding white space, ASCII and Unicode
        {" \t\n\v\f\r12.25 \r\n", 12.25},
        {"\u00a012\u00a0", 12.0},
        {"\u3000\u2007-3\u2029\u0085", -3.0},
        {"\u1680\u202f\u205f7\u2028", 7.0},
        // underscores between digits, also in the exponent
        {"1_000", 1000.0},
        {"1_0.2_5e1_0", 102500000000.0},
        {"1e1_0", 1e10},
        {"0_0", 0.0},
        // any decimal digit
        {"\u0661\u0662", 12.0},        // Arabic-Indic
        {"\u0661\u0662.\u0665", 12.5}, //
        {"\u0663e\u0662", 300.0},      // digits in the exponent too
        {"\u0967_\u0966", 10.0},       // Devanagari with an underscore
        {"\U0001D7D7", 9.0},           // mathematical bold nine, four bytes
        {"\uff11\uff15.\uff15", 15.5}, // fullwidth
        // words
        {"inf", inf},
        {"-Infinity", -inf},
        {"+iNF", inf},
        {" INFINITY ", inf},
        {"nan", nan_value},
        {"-NaN", nan_value},
        // correct rounding
        {"9007199254740993", 9007199254740992.0},
        {"0.30000000000000004", 0.30000000000000004},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        // out of range becomes infinity or zero of its sign
        {"1.7976931348623159e308", inf},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e99999999999999999999999", inf},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"2.4703282292062327e-324", 0.0},
        {"2.4703282292062328e-324", 5e-324},
        {"5e-324", 5e-324},
        {"-5e-324", -5e-324},
        // the power of ten comes from the first non-zero digit, not from the exponent alone
        {"0.0000000000000000000000000000001e330", 1e299},
        {"100000000000000000000000000000e-330", 1e-301},
    };
    for (const Accepted& c : cases) {
        EXPECT_TRUE(same_double(parse_real(c.text), c.value)) << '"' << c.text << '"';
    }
}

TEST(ParseReal, ReadsLongMantissas) {
    // The final 1 is far below the precision of a double, so the result is exactly 1.0, yet the
    // 400 zeros before it have to be read through.
    const std::string one = "1." + std::string(400, '0') + "1";
    EXPECT_TRUE(same_double(parse_real(one), 1.0));
    // The 1 stands at decimal place 501, so the value is 10^(600 - 501) = 1e99, although an
    // exponent of 600 alone would overflow.
    const std::string tiny = "0." + std::string(500, '0') + "1e600";
    EXPECT_TRUE(same_double(parse_real(tiny), 1e99));
    // 500 nines are almost 10^500, and times 10^-600 that rounds to 1e-100. Neither part fits a
    // double by itself.
    const std::string huge = std::string(500, '9') + "e-600";
    EXPECT_TRUE(same_double(parse_real(huge), 1e-100));
}

// Plain decimals, the common case, take a short way; it must give what the exact conversion gives, bit for
// bit.
TEST(ParseReal, ReadsPlainDecimalsAsTheExactConversionDoes) {
    // std::from_chars rounds correctly, but it takes no leading plus or white space, so the texts
    // below have neither. Its error code is not looked at; the value would stay 0.0 after a
    // failure.
    const auto exact = [](std::string_view text) {
        double value = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    // Picked for the limits of a short way: integers on both sides of 2^53, more digits than a
    // double can hold, a negative zero, and a long run of zeros before the first digit.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "-0.0",
                                      "9007199254740992",
                                      "9007199254740993",
                                      "0.1",
                                      "0.3",
                                      "56.0009662397",
                                      "-120.7459062897",
                                      "1.0000000000000000000000001",
                                      "123456789012345678901234.5",
                                      "0.00000000000000000000000000000000000001"};
    std::mt19937_64 random(7);
    // Up to 24 digits on either side of the point make mantissas that no longer fit a 64-bit
    // integer, next to short ones that do.
    std::uniform_int_distribution<int> length(1, 24);
    std::uniform_int_distribution<int> digit(0, 9);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "-" : "";
        for (int n = length(random); n > 0; --n) {
            text += static_cast<char>('0' + digit(random));
        }
        // About three texts in four get a fraction; the rest stay plain integers. A point is
        // followed by at least one digit.
        if (random() % 4 != 0) {
            text += '.';
            for (int n = length(random); n > 0; --n) {
                text += static_cast<char>('0' + digit(random));
            }
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts) {
        ASSERT_TRUE(same_double(parse_real(text), exact(text))) << text;
    }
}

// The whole text has to be a number: "1.5f" is refused rather than read as 1.5. White space may
// surround the number but not stand inside it, as in "- 5" or "1 2".
TEST(ParseReal, RefusesNonNumbers) {
    // Some literals are split, such as "\x1c" "5", because the 5 would otherwise be read as part
    // of the hex escape. The last case gives its length explicitly, so that the zero byte stays in
    // the view.
    const std::string_view cases[] = {
        "",
        " ",
        "\u00a0",
        "+",
        "-",
        ".",
        "-.",
        "e5",
        ".e5",
        "1e",
        "1e+",
        "1.2.3",
        "1,5",
        "1 2",
        "- 5",
        "--5",
        "+-5",
        "1.5f",
        // no hexadecimal forms
        "0x1p3",
        "0x10",
        // underscores only singly between digits
        "1__0",
        "_1",
        "1_",
        "1_.5",
        "1._5",
        "1_e5",
        "1e_5",
        "1e5_",
        // U+001C..U+001F are no white space here
        "\x1c"
        "5",
        "5\x1f",
        " \x1d 5",
        // other white space or signs that do not count
        "\u180e5",
        "\u200b5",
        "\u22125",
        "\uff0d5",
        // non-digit numerals and separators
        "\u2164",
        "\u00b2",
        "1\u066b5",
        // words
        "infinit",
        "infinityy",
        "in f",
        "nan(1)",
        "-nanx",
        // bytes that are no UTF-8
        "\xff",
        "5\xff",
        "\xc2"
        "5",
        "\xd9",
        std::string_view("5\0", 2),
    };
    for (std::string_view text : cases) {
        EXPECT_EQ(parse_real(text), std::nullopt) << '"' << text << '"';
    }
}

// Since each comma becomes a point, "1,234,5" turns into "1.234.5" and is refused, while ",5"
// turns into ".5" and gives 0.5. Missing text gives no number, just as unreadable text does.
TEST(CommaToDot, ReplacesEveryCommaThenReads) {
    struct Case {
        std::optional<std::string_view> text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"55,5", 55.5},
        {" 12,25 ", 12.25},
        {"1,234,5", std::nullopt},
        {"", std::nullopt},
        {",5", 0.5},
        {"-7", -7.0},
        {"1.5", 1.5},
        {"1,5e1", 15.0},
        {"abc", std::nullopt},
        {"\u00a03,0\u00a0", 3.0},
    };
    for (const Case& c : cases) {
        // Plain == is enough here, as the table expects neither nan nor a negative zero. The text
        // is dereferenced for the message only if there is one.
        EXPECT_EQ(comma_to_dot(c.text), c.value) << (c.text ? *c.text : "<nothing>");
    }
}

// The limits themselves are valid: 90 and -90 for latitude, 180 and -180 for longitude. Blanks and
// underscores are allowed as in parse_real, but "55,5" fails because no comma is replaced here.
// Although nan and inf can be read as numbers, they are refused as coordinates.
TEST(CoordinateChecks, AcceptOnlyNumbersInRange) {
    struct Case {
        std::string_view text;
        bool lat;
        bool lon;
    };
    const Case cases[] = {
        {"90", true, true},      {"-90", true, true},          {"45.5", true, true},   {" 0 ", true, true},
        {"90.5", false, true},   {"-90.0000001", false, true}, {"-180", false, true},  {"180", false, true},
        {"180.5", false, false}, {"-180.0001", false, false},  {"55,5", false, false}, {"nan", false, false},
        {"-nan", false, false},  {"inf", false, false},        {"abc", false, false},  {"", false, false},
        {"1e1", true, true},     {"9_0", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_valid_lat(c.text), c.lat) << '"' << c.text << '"';
        EXPECT_EQ(is_valid_lon(c.text), c.lon) << '"' << c.text << '"';
    }
}

// Shared by the tables for float_text and fixed6_text.
struct Written {
    double value;
    std::string_view text;
};

// Writes the fewest digits that still lead back to the same double, so 1e23 stays "1e+23" although
// no double equals it exactly. Whole numbers get ".0" in positional form but not in exponent form:
// 1e15 ends in ".0", while 1e16 is "1e+16". The sign of zero is kept, that of nan is dropped.
TEST(FloatText, WritesShortestDigitsInPositionalOrExponentForm) {
    const Written cases[] = {
        {5.0, "5.0"},
        {100.0, "100.0"},
        {55.1, "55.1"},
        {0.1, "0.1"},
        {-1.5, "-1.5"},
        {12345.678, "12345.678"},
        {0.30000000000000004, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        // positional from 1e-4 up to just below 1e16
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {-0.00012, "-0.00012"},
        {1e15, "1000000000000000.0"},
        {9007199254740993.0, "9007199254740992.0"},
        {9999999999999998.0, "9999999999999998.0"},
        // exponent form outside that range, at least two exponent digits
        {1e-5, "1e-05"},
        {1e-6, "1e-06"},
        {2.5e-7, "2.5e-07"},
        {-2.5e-7, "-2.5e-07"},
        {1e16, "1e+16"},
        {1.5e16, "1.5e+16"},
        {1e22, "1e+22"},
        {1e23, "1e+23"},
        {123456789012345678.0, "1.2345678901234568e+17"},
        {1e100, "1e+100"},
        {1e-100, "1e-100"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::min(), "2.2250738585072014e-308"},
        // non-finite
        {nan_value, "nan"},
        {-nan_value, "nan"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const Written& c : cases) {
        EXPECT_EQ(float_text(c.value), c.text);
    }
}

// The significant digits of a text, without sign, point, exponent and the zeros that only place them.
std::string significant_digits(std::string_view text) {
    std::string digits;
    // Cuts off the exponent so that its digits are not counted. Without an e, find returns npos
    // and substr keeps the whole text.
    for (char c : text.substr(0, text.find('e'))) {
        // Skips zeros until the first other digit is found, while zeros inside the number stay:
        // "0.00012345" gives "12345", and "1.05" gives "105".
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) {
            digits += c;
        }
    }
    // Removes zeros at the end, so "100.0" and "1e+02" both come down to "1". A zero value leaves
    // an empty string.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
    return digits;
}

std::string shortest_digits(double x) {
    char text[64];
    // Without a precision, std::to_chars writes the shortest digits that read back as the same
    // double. Scientific form needs at most 24 characters, well within the buffer.
    const auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific);
    // The result has no terminating zero, so its length comes from the returned end pointer.
    return significant_digits(std::string_view(text, result.ptr - text));
}

// Two separate demands: the text must read back to the same bits, and it must be no longer than
// needed. Writing 0.1 as "0.10000000000000001" would meet the first and fail the second.
void expect_round_trip(double x) {
    const std::string text = float_text(x);
    const std::optional<double> back = parse_real(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(x)) << text;
    EXPECT_EQ(significant_digits(text), shortest_digits(x)) << text;
}

TEST(FloatText, RoundTripsWithShortestDigits) {
    std::mt19937_64 random(20240601);
    // Any bit pattern: mostly exponent form, including subnormals.
    for (int i = 0; i < 3000; ++i) {
        const double x = std::bit_cast<double>(random());
        // Patterns with all exponent bits set are infinities or nan; they are left out because
        // they have no digits to compare.
        if (std::isfinite(x)) {
            expect_round_trip(x);
        }
    }
    // Magnitudes around the switch between the two forms.
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> power(-20, 60);
    for (int i = 0; i < 3000; ++i) {
        // The division is between integers, so the power of ten runs from -5 to 15. Together with
        // 2^-20 to 2^60, the magnitudes fall on both sides of 1e-4 and of 1e16, where the form
        // changes.
        expect_round_trip(std::ldexp(mantissa(random), power(random)) * std::pow(10.0, power(random) / 4));
    }
}

TEST(Fixed6Text, WritesSixCorrectlyRoundedDecimals) {
    // 0.0000005 is stored slightly below the halfway point and goes down, while 1.0000005 is
    // stored slightly above and goes up. A negative value that rounds to zero keeps its sign, and
    // 1e300 is written with all its digits instead of an exponent.
    const Written cases[] = {
        {55.1234567, "55.123457"},
        {55.5, "55.500000"},
        {-1.5, "-1.500000"},
        {0.0, "0.000000"},
        {-0.0, "-0.000000"},
        {-0.0000004, "-0.000000"},
        // rounding follows the stored binary value, not the decimal text
        {0.0000005, "0.000000"},
        {1.0000005, "1.000001"},
        {0.1234565, "0.123456"},
        {0.0000015, "0.000002"},
        {1234.5678915, "1234.567892"},
        {1e300,
         "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080"
         "4478640437044438328838781769425232353604305756447921847867069828483872009265758037378302337947"
         "8809005936895323497079994508111903896764088007465274278014249457925878882005684283811566947219"
         "6386865459400540160.000000"},
        {nan_value, "nan"},
        {-nan_value, "nan"},
        {inf, "inf"},
        {-inf, "-inf"},
    };
    for (const Written& c : cases) {
        EXPECT_EQ(fixed6_text(c.value), c.text);
    }
}

// Values below 2^32 take a short way; it must give what the exact conversion gives, above all at halfway
// points and near them.
TEST(Fixed6Text, MatchesTheExactConversion) {
    const auto exact = [](double x) {
        // The largest double has 309 digits before the point; with sign, point and six decimals
        // that makes 317 characters, so 400 are enough.
        char text[400];
        const auto result = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, 6);
        return std::string(text, result.ptr);
    };
    std::vector<double> values;
    // Exact ties lie at odd multiples of 1/128 (x * 10^6 ends in .5 only there); these and their neighbours.
    for (int k = -3000; k <= 3000; k += 2) {
        const double tie = k / 128.0;
        values.insert(values.end(), {tie, std::nextafter(tie, -inf), std::nextafter(tie, inf)});
    }
    std::mt19937_64 random(20240601);
    std::uniform_real_distribution<double> coordinate(-180.0, 180.0);
    // Scaling by up to 2^33 takes part of the values beyond 2^32, so numbers outside the short way
    // are compared as well.
    std::uniform_int_distribution<int> power(-30, 33);
    // Below 2^52 a double can still hold n + 0.5 exactly, and 4 * 10^15 stays under that. Divided
    // by 10^6 it reaches 4 * 10^9, just short of 2^32.
    std::uniform_int_distribution<long long> millionths(-4'000'000'000'000'000, 4'000'000'000'000'000);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(coordinate(random));
        values.push_back(std::ldexp(coordinate(random), power(random)));
        // Near the decimal halfway points: (n + 0.5) / 10^6, which no double hits exactly.
        const double halfway = (static_cast<double>(millionths(random) >> (i % 40)) + 0.5) / 1e6;
        values.insert(values.end(), {halfway, std::nextafter(halfway, -inf), std::nextafter(halfway, inf)});
    }
    // 2^32 and the double just below it stand on either side of the border of the short way; the
    // other values lie around or below the last decimal written, down to the smallest subnormal
    // and both zeros.
    for (const double x :
         {0x1p32, std::nextafter(0x1p32, 0.0), 1e-7, std::nextafter(1e-7, 0.0), 5e-7, 4.9e-324, -0.0, 0.0}) {
        values.push_back(x);
    }
    for (const double x : values) {
        // The message shows the bits because neighbouring doubles could look the same in the
        // stream's default decimal form.
        ASSERT_EQ(fixed6_text(x), exact(x)) << std::bit_cast<std::uint64_t>(x);
        ASSERT_EQ(fixed6_text(-x), exact(-x)) << std::bit_cast<std::uint64_t>(x);
    }
}

// The appending forms must keep what the string already holds and add no separator of their own,
// also for a non-finite value.
TEST(AppendText, AppendsToWhatIsThere) {
    std::string out = "x=";
    append_float_text(out, 1e-5);
    out += ';';
    append_fixed6_text(out, -2.25);
    out += ';';
    append_float_text(out, -inf);
    EXPECT_EQ(out, "x=1e-05;-2.250000;-inf");
}

} // namespace
} // namespace orvenil
