/*
 * Builds points in one of two shapes and turns points, fields and kinds into text. The factories
 * set the shape tag, fields() picks a static list by that tag, and has_field() searches the list,
 * so what a record is said to carry depends on its shape and not on which values are filled in.
 */
#include "gpx/point_record.h"

#include "gpx/number_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace orvenil {

namespace {

// Array order is the order fields() reports. Static storage keeps those spans usable after the
// record itself is gone.
constexpr std::array read_fields{PointField::name,  PointField::lat,         PointField::lon,
                                 PointField::depth, PointField::temperature, PointField::type};
constexpr std::array manual_fields{PointField::name, PointField::lat, PointField::lon, PointField::time,
                                   PointField::depth};

} // namespace

const char* point_field_name(PointField field) {
    switch (field) {
    case PointField::name:
        return "name";
    case PointField::lat:
        return "lat";
    case PointField::lon:
        return "lon";
    case PointField::depth:
        return "depth";
    case PointField::temperature:
        return "temperature";
    case PointField::type:
        return "type";
    case PointField::time:
        return "time";
    }
    return "";
}

std::string_view point_kind_text(PointKind kind) {
    switch (kind) {
    case PointKind::trkpt:
        return "trkpt";
    case PointKind::wpt:
        return "wpt";
    case PointKind::rtept:
        return "rtept";
    }
    return "";
}

// Exact and case-sensitive: "WPT" gives nothing, and so does a prefixed "gpx:wpt", whose 7
// characters match neither length.
std::optional<PointKind> point_kind_named(std::string_view element_name) {
    // Asked for every element of a file: the length tells the candidates apart before any text is compared.
    if (element_name.size() == 3) {
        return element_name == "wpt" ? std::optional(PointKind::wpt) : std::nullopt;
    }
    if (element_name.size() == 5) {
        if (element_name == "trkpt") {
            return PointKind::trkpt;
        }
        if (element_name == "rtept") {
            return PointKind::rtept;
        }
    }
    return std::nullopt;
}

// Leaves fix_time unset; a caller that knows it assigns it to the returned record.
PointRecord PointRecord::read(std::string name, double lat, double lon, std::optional<double> depth,
                              std::optional<double> temperature, PointKind type) {
    PointRecord point;
    point.shape = Shape::read;
    point.name = std::move(name);
    point.lat = lat;
    point.lon = lon;
    point.depth = depth;
    point.temperature = temperature;
    point.type = type;
    return point;
}

// The kind stays at its default, trkpt, and means nothing here; has_field(PointField::type) is
// false for this shape.
PointRecord PointRecord::manual(std::string name, double lat, double lon, std::string time,
                                std::optional<double> depth) {
    PointRecord point;
    point.shape = Shape::manual;
    point.name = std::move(name);
    point.lat = lat;
    point.lon = lon;
    point.time = std::move(time);
    point.depth = depth;
    return point;
}

std::span<const PointField> PointRecord::fields() const {
    if (shape == Shape::manual) {
        return manual_fields;
    }
    return read_fields;
}

bool PointRecord::has_field(PointField field) const {
    const std::span<const PointField> own = fields();
    return std::find(own.begin(), own.end(), field) != own.end();
}

std::string format_point_display(const PointRecord& point) {
    std::string text = point.name;
    text += " (";
    append_fixed6_text(text, point.lat);
    text += ", ";
    append_fixed6_text(text, point.lon);
    text += ")";
    // Both shapes list depth, so a value is enough to show it. Temperature also needs the shape's
    // consent below: one stored in a manual record stays hidden. Name "A" at 1.5, 2 with depth 5
    // gives "A (1.500000, 2.000000), глубина: 5.0".
    if (point.depth) {
        text += ", глубина: ";
        append_float_text(text, *point.depth);
    }
    if (point.temperature && point.has_field(PointField::temperature)) {
        text += ", темп.: ";
        append_float_text(text, *point.temperature);
    }
    return text;
}

} // namespace orvenil
