#pragma once

// Numbers drawn from the fuzzer's bytes: one byte picks from a table, so that a seed is easy to write and a
// mutation of one byte moves one choice.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <initializer_list>
#include <limits>

namespace orvenil::fuzz {

// A value between 0 and 1, from two bytes.
inline double fuzzed_fraction(FuzzedDataProvider& bytes) {
    return bytes.ConsumeIntegral<std::uint16_t>() / 65535.0;
}

// A value between low and high, from two bytes.
inline double fuzzed_between(FuzzedDataProvider& bytes, double low, double high) {
    return low + (high - low) * fuzzed_fraction(bytes);
}

// Numbers that break careless arithmetic: not a number, infinities, the extremes of double, a subnormal,
// negative zero.
inline double hostile_number(FuzzedDataProvider& bytes) {
    constexpr double infinity = std::numeric_limits<double>::infinity();
    return bytes.PickValueInArray<double>(
        {std::numeric_limits<double>::quiet_NaN(), infinity, -infinity, std::numeric_limits<double>::max(),
         std::numeric_limits<double>::lowest(), 1e300, -1e300, 1e-300,
         std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::epsilon(), -0.0, 0.0});
}

// Usually one of the plausible values, sometimes a hostile one: the fuzzer chooses which.
inline double plausible_or_hostile(FuzzedDataProvider& bytes, std::initializer_list<const double> plausible) {
    if (bytes.ConsumeIntegral<std::uint8_t>() < 224) {
        return bytes.PickValueInArray(plausible);
    }
    return hostile_number(bytes);
}

} // namespace orvenil::fuzz
