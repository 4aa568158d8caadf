#pragma once

// The order that sorts a million cell numbers: a stable radix sort, which keeps what shares a cell in the
// order it came in and costs a few passes over the keys where a comparison sort costs twenty.

#include <cstdint>
#include <span>
#include <vector>

namespace orvenil {

// The indices of the keys in increasing order of key; equal keys keep their order.
std::vector<std::uint32_t> stable_key_order(std::span<const std::uint64_t> keys);

} // namespace orvenil
