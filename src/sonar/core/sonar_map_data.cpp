#include "sonar/core/sonar_map_data.h"

#include "gpx/longitude_unwrap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace orvenil {
namespace {

constexpr double colour_scale_widening = 0.1;
constexpr double axis_widening = 0.05;
constexpr double axis_margin = 0.05;
// Values that differ by no more than this share of their size count as one value.
constexpr double same_value_share = 1e-15;
// Below this size a range cannot be widened by a share of it without leaving the normal numbers.
constexpr double smallest_widened_size = 1e6 / same_value_share * std::numeric_limits<double>::min();

// Gives a range of one value (or of nearly one) a width: that value less and plus `widening` of its size,
// or -widening to widening around zero and for values too small to widen by a share.
ValueRange widen_single_value(double lower, double upper, double widening) {
    if (!std::isfinite(lower) || !std::isfinite(upper)) {
        return {-widening, widening};
    }
    const double size = std::max(std::abs(lower), std::abs(upper));
    if (size < smallest_widened_size) {
        return {-widening, widening};
    }
    if (upper - lower <= size * same_value_share) {
        return {lower - widening * std::abs(lower), upper + widening * std::abs(upper)};
    }
    return {lower, upper};
}

ValueRange extent(std::span<const double> values) {
    if (values.empty()) {
        return {0.0, 0.0};
    }
    const auto [smallest, largest] = std::minmax_element(values.begin(), values.end());
    return {*smallest, *largest};
}

std::optional<double> value_of(const PointRecord& point, SonarMapValue kind) {
    return kind == SonarMapValue::temperature ? point.temperature : point.depth;
}

} // namespace

SonarMapData sonar_map_data(const SonarTable& table, SonarMapValue kind) {
    SonarMapData data;
    data.value_kind = kind;
    const std::size_t rows = table.row_count();
    data.longitude.reserve(rows);
    data.latitude.reserve(rows);
    data.value.reserve(rows);
    data.source.reserve(rows);
    for (const SonarFileTable& block : table.files) {
        const auto source = static_cast<std::uint32_t>(data.source_files.size());
        data.source_files.push_back(block.source_file);
        for (const PointRecord& point : block.points) {
            const std::optional<double> value = value_of(point, kind);
            if (!value || !std::isfinite(*value) || !std::isfinite(point.lon) || !std::isfinite(point.lat)) {
                continue;
            }
            data.longitude.push_back(point.lon);
            data.latitude.push_back(point.lat);
            data.value.push_back(*value);
            data.source.push_back(source);
        }
    }
    // A lake on both sides of the antimeridian is drawn as one, as its bottom is.
    unwrap_longitudes(data.longitude);
    data.scale = colour_scale_range(data.value);
    return data;
}

ValueRange colour_scale_range(std::span<const double> values) {
    const ValueRange range = extent(values);
    return widen_single_value(range.lower, range.upper, colour_scale_widening);
}

int colour_index(double value, ValueRange scale) {
    double share = (value - scale.lower) / (scale.upper - scale.lower);
    if (!std::isfinite(scale.upper - scale.lower)) {
        // Halves cannot overflow where the whole span does.
        share = (value / 2 - scale.lower / 2) / (scale.upper / 2 - scale.lower / 2);
    }
    if (!(share >= 0.0)) {
        return 0;
    }
    const double step = share * 256.0;
    return step >= 255.0 ? 255 : static_cast<int>(step);
}

ValueRange axis_view_range(std::span<const double> coordinates) {
    const ValueRange range = extent(coordinates);
    const ValueRange widened = widen_single_value(range.lower, range.upper, axis_widening);
    const double margin = (widened.upper - widened.lower) * axis_margin;
    const ValueRange view{widened.lower - margin, widened.upper + margin};
    if (!std::isfinite(view.lower) || !std::isfinite(view.upper)) {
        return widened;
    }
    return view;
}

} // namespace orvenil
