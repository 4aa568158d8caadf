#pragma once

#include <cstddef>

namespace orvenil {

// Asks the system to back the whole 2 MB pages inside [data, data + bytes) with huge pages, where it offers
// them on request (Linux). Large buffers that are written once page by page then take a few hundred page
// faults instead of tens of thousands. Only a hint: elsewhere, or when refused, nothing changes.
void prefer_huge_pages(const void* data, std::size_t bytes);

} // namespace orvenil
