#pragma once

#include "gpx/point_record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvenil {

// The texts a point element may offer the extraction, each from the first element (or attribute) of its
// kind only. Names in order of preference: `name` in no namespace, in GPX 1.0, in GPX 1.1; fix times the
// same from `time`. Depths and temperatures in order of preference: a direct GpxExtensions v3 child, a direct
// TrackPointExtension v1 child, a direct child in the point's own namespace, then inside the point's first
// `extensions` a TrackPointExtension (v1/v2) block's `depth`/`wtemp`, then a GpxExtensions v3
// WaypointExtension/TrackPointExtension block's `Depth`/`Temperature`.
enum class PointSlot : std::uint8_t {
    lat,
    lon,
    name,
    name_gpx10,
    name_gpx11,
    time,
    time_gpx10,
    time_gpx11,
    depth_gpxx,
    depth_gpxtpx,
    depth_own,
    depth_trackpoint_extension,
    depth_garmin_extension,
    temperature_gpxx,
    temperature_gpxtpx,
    temperature_own,
    temperature_trackpoint_extension,
    temperature_garmin_extension,
};
inline constexpr std::size_t point_slot_count = 18;

// Where the depth and the temperature of a point may come from, in order of preference.
enum class ValueSource : std::uint8_t { gpxx, gpxtpx, own, trackpoint_extension, garmin_extension };
PointSlot depth_slot(ValueSource source);
PointSlot temperature_slot(ValueSource source);

// One point element as a parse saw it: for each slot, the text (the attribute's value, or an element's text
// before its first child element with references resolved), or nothing when the point has no such attribute
// or element. The views belong to the parse and live until the point has been extracted.
class PointElement {
public:
    const std::optional<std::string_view>& operator[](PointSlot slot) const {
        return texts_[static_cast<std::size_t>(slot)];
    }
    void set(PointSlot slot, std::string_view text) { texts_[static_cast<std::size_t>(slot)] = text; }
    void clear() { texts_.fill(std::nullopt); }

private:
    std::array<std::optional<std::string_view>, point_slot_count> texts_;
};

// The read-shape record of a point element: nothing without a lat and a lon that read as numbers (no range
// test). The name is the first existing name candidate without surrounding white space, the kind when that
// candidate is empty or none exists; depth and temperature each the first candidate that has text reading as
// a number, the fix time the first that reads as a time (parse_fix_time).
std::optional<PointRecord> extract_point_data(const PointElement& point, PointKind kind);

} // namespace orvenil
