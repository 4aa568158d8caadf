#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvenil {

// The fields a point can carry. A record keeps which of them it has and in which order, because the
// route table builds its columns from them.
enum class PointField { name, lat, lon, depth, temperature, type, time };

// Text of a field as it appears in table headers ("name", "lat", ...).
const char* point_field_name(PointField field);

// The GPX element a read point came from: a track point, a waypoint or a route point.
enum class PointKind : std::uint8_t { trkpt, wpt, rtept };

// The element's name, as the tables show the kind: "trkpt", "wpt", "rtept".
std::string_view point_kind_text(PointKind kind);

// The kind whose element name is exactly the text, or nothing.
std::optional<PointKind> point_kind_named(std::string_view element_name);

// One geographic point. Two shapes exist: the read shape (made by the GPX reader) carries
// name, lat, lon, depth, temperature, type; the manual shape (typed in by the user) carries
// name, lat, lon, time, depth. Values are kept exactly as read: no unit conversion anywhere.
struct PointRecord {
    enum class Shape : std::uint8_t { read, manual };

    Shape shape = Shape::read;
    PointKind type = PointKind::trkpt; // read shape only
    std::string name;
    double lat = 0.0;
    double lon = 0.0;
    std::optional<double> depth;
    std::optional<double> temperature; // read shape only
    std::string time;                  // manual shape only: as typed, never validated
    // Read shape only: when the fix was taken, in seconds since 1970-01-01 UTC, from the point's <time> where
    // it reads as an ISO 8601 date and time; none otherwise. Not a table column: it orders a sonar file's
    // fixes and tells a fix exported twice from two fixes at one place.
    std::optional<double> fix_time;

    static PointRecord read(std::string name, double lat, double lon, std::optional<double> depth,
                            std::optional<double> temperature, PointKind type);
    static PointRecord manual(std::string name, double lat, double lon, std::string time,
                              std::optional<double> depth);

    // The fields this record carries, in its own order.
    std::span<const PointField> fields() const;
    bool has_field(PointField field) const;

    bool operator==(const PointRecord&) const = default;
};

// "{name} ({lat:.6f}, {lon:.6f})", then ", глубина: {depth}" and ", темп.: {temperature}" for the values
// the point has (float_text).
std::string format_point_display(const PointRecord& point);

} // namespace orvenil
