/*
 * Sorts indices instead of keys, one 16-bit digit at a time from the lowest up. Each pass must be
 * stable, since it relies on the order the earlier passes left among equal digits.
 */
#include "contours/key_order.h"

#include <algorithm>
#include <array>
#include <bit>
#include <numeric>

namespace orvenil {

namespace {

constexpr unsigned digit_bits = 16;
constexpr std::uint64_t digit_mask = (std::uint64_t{1} << digit_bits) - 1;

// One counting pass on the digit at `shift`, from the order so far into the next.
void sort_on_digit(std::span<const std::uint64_t> keys, unsigned shift,
                   const std::vector<std::uint32_t>& from, std::vector<std::uint32_t>& into) {
    // Counts go one place up, so that after the running sum starts[d] is the number of keys with a
    // digit below d: digits 2, 0, 2 give starts of 0, 1, 1, 3.
    std::vector<std::uint32_t> starts(digit_mask + 2, 0);
    for (std::uint32_t index : from) {
        ++starts[((keys[index] >> shift) & digit_mask) + 1];
    }
    std::partial_sum(starts.begin(), starts.end(), starts.begin());
    for (std::uint32_t index : from) {
        into[starts[(keys[index] >> shift) & digit_mask]++] = index;
    }
}

} // namespace

std::vector<std::uint32_t> stable_key_order(std::span<const std::uint64_t> keys) {
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::uint32_t{0});
    const std::uint64_t largest = keys.empty() ? 0 : *std::max_element(keys.begin(), keys.end());
    std::vector<std::uint32_t> next(keys.size());
    // Passes stop at the largest key's top bit: 70000 has 17 bits and takes two, while empty or
    // all-zero keys take none and keep the initial order.
    for (unsigned shift = 0; shift < static_cast<unsigned>(std::bit_width(largest)); shift += digit_bits) {
        sort_on_digit(keys, shift, order, next);
        std::swap(order, next);
    }
    return order;
}

} // namespace orvenil
