/*
 * Turns the texts a parse collected for one point into a PointRecord, or into nothing when its
 * position is unusable. Latitude and longitude are required and read first; name, depth,
 * temperature and fix time are then each picked from their own candidate slots in a fixed order,
 * and a missing one does not reject the point. The functions keep no state and only read the
 * PointElement, whose views must still be alive during the call.
 */
#include "gpx/gpx_point_element.h"

#include "gpx/fix_time.h"
#include "gpx/number_text.h"
#include "gpx/unicode_space.h"

#include <exception>
#include <string>

namespace orvenil {

namespace {

constexpr PointSlot name_slots[] = {PointSlot::name, PointSlot::name_gpx10, PointSlot::name_gpx11};
constexpr PointSlot time_slots[] = {PointSlot::time, PointSlot::time_gpx10, PointSlot::time_gpx11};
constexpr ValueSource value_sources[] = {ValueSource::gpxx, ValueSource::gpxtpx, ValueSource::own,
                                         ValueSource::trackpoint_extension, ValueSource::garmin_extension};

// The first existing candidate decides, even when empty: then the point is named after its kind.
std::string point_name(const PointElement& point, PointKind kind) {
    for (const PointSlot slot : name_slots) {
        if (const auto& text = point[slot]) {
            return std::string(text->empty() ? point_kind_text(kind) : strip_unicode_space(*text));
        }
    }
    return std::string(point_kind_text(kind));
}

// The first candidate that has text reading as a number.
template <typename SlotOf> std::optional<double> first_value(const PointElement& point, SlotOf slot_of) {
    for (const ValueSource source : value_sources) {
        const auto& text = point[slot_of(source)];
        // Text that does not read as a number passes the turn on: an unreadable gpxx depth still
        // lets the point's own depth count.
        if (text && !text->empty()) {
            if (const auto value = comma_to_dot(*text)) {
                return value;
            }
        }
    }
    return std::nullopt;
}

std::optional<double> first_fix_time(const PointElement& point) {
    for (const PointSlot slot : time_slots) {
        if (const auto& text = point[slot]) {
            if (const auto seconds = parse_fix_time(*text)) {
                return seconds;
            }
        }
    }
    return std::nullopt;
}

} // namespace

// Relies on the depth slots standing together in PointSlot in the order of ValueSource: depth_gpxx
// is 8 and own is 2, which gives 10, depth_own. Reordering one enum alone breaks this.
PointSlot depth_slot(ValueSource source) {
    return static_cast<PointSlot>(static_cast<std::size_t>(PointSlot::depth_gpxx) +
                                  static_cast<std::size_t>(source));
}

// The same offset from temperature_gpxx, 13: garmin_extension is 4, which gives 17, the last slot.
PointSlot temperature_slot(ValueSource source) {
    return static_cast<PointSlot>(static_cast<std::size_t>(PointSlot::temperature_gpxx) +
                                  static_cast<std::size_t>(source));
}

std::optional<PointRecord> extract_point_data(const PointElement& point, PointKind kind) {
    // A standard exception while reading one point costs only that point and does not reach the
    // caller's parse.
    try {
        const auto& lat_text = point[PointSlot::lat];
        const auto& lon_text = point[PointSlot::lon];
        if (!lat_text || !lon_text) {
            return std::nullopt;
        }
        const auto lat = comma_to_dot(*lat_text);
        const auto lon = comma_to_dot(*lon_text);
        if (!lat || !lon) {
            return std::nullopt;
        }
        PointRecord record =
            PointRecord::read(point_name(point, kind), *lat, *lon, first_value(point, depth_slot),
                              first_value(point, temperature_slot), kind);
        record.fix_time = first_fix_time(point);
        return record;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace orvenil
