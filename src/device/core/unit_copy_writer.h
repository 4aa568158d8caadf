#pragma once

#include "device/core/unit_copy.h"

#include <string>

namespace orvenil {

// The copy as a GPX 1.1 document in UTF-8 with LF line breaks: its waypoints, then its routes, each point
// with its coordinates (shortest round-trip digits), its elevation where the copy keeps one, and its name.
std::string unit_copy_gpx(const UnitCopy& copy);

} // namespace orvenil
