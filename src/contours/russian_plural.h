#pragma once

// Russian nouns after a count: "1 линия", "3 линии", "11 линий", chosen by ICU's plural rules for Russian.

#include <cstddef>
#include <string>

namespace orvenil {

// The forms of one noun (or participle) for ICU's Russian plural categories: one (1, 21, 101), few (2-4,
// 22-24), many (0, 5-20, 25-30) and other (fractions: "2,5 линии").
struct RussianForms {
    const char* one;
    const char* few;
    const char* many;
    const char* other;
};

// Counts from this on are written with an exponent, and take the form of most counts ("1e+20 изобат").
inline constexpr double largest_written_count = 1e15;

// The form that the count needs.
const char* russian_form(double count, const RussianForms& forms);

// The count and the form it needs: "3 линии".
std::string russian_count(std::size_t count, const RussianForms& forms);

} // namespace orvenil
