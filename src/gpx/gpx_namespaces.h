/*
 * Fixed XML namespace names for GPX and its Garmin extensions; the prefix repair writes gpxx and
 * gpxtpx into a root element that lacks them. XML compares such names character by character, so
 * even a change of case names another namespace.
 */
#pragma once

#include <string_view>

namespace orvenil::gpx_ns {

inline constexpr std::string_view gpx10 = "http://www.topografix.com/GPX/1/0";
inline constexpr std::string_view gpx11 = "http://www.topografix.com/GPX/1/1";
inline constexpr std::string_view gpx11_schema = "http://www.topografix.com/GPX/1/1/gpx.xsd";
inline constexpr std::string_view gpxx = "http://www.garmin.com/xmlschemas/GpxExtensions/v3";
inline constexpr std::string_view gpxtpx = "http://www.garmin.com/xmlschemas/TrackPointExtension/v1";
inline constexpr std::string_view gpxtpx_v2 = "http://www.garmin.com/xmlschemas/TrackPointExtension/v2";
inline constexpr std::string_view xsi = "http://www.w3.org/2001/XMLSchema-instance";

} // namespace orvenil::gpx_ns
