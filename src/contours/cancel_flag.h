#pragma once

// The cancel flag of a long computation of this library: another thread sets it, and the computation, which
// looks at it now and then, stops soon and gives no result.

#include <atomic>

namespace orvenil {

// Whether the flag is given and set.
inline bool is_cancelled(const std::atomic<bool>* flag) {
    return flag != nullptr && flag->load(std::memory_order_relaxed);
}

} // namespace orvenil
