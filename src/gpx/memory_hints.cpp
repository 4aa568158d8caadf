/*
 * Advises the Linux kernel about a buffer's memory; elsewhere the function does nothing.
 */
#include "gpx/memory_hints.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace orvenil {

void prefer_huge_pages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes) {
#ifdef __linux__
    constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    // Rounds the start up and the end down: 1 MB to 5 MB gives 2 MB to 4 MB.
    const std::uintptr_t begin = (address + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t end = (address + bytes) & ~(huge_page - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
}

} // namespace orvenil
