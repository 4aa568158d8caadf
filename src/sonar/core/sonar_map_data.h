#pragma once

#include "sonar/core/sonar_table.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace orvenil {

// The column that colours the map.
enum class SonarMapValue { temperature, depth };

// A closed interval of values or coordinates.
struct ValueRange {
    double lower = 0.0;
    double upper = 0.0;

    bool operator==(const ValueRange&) const = default;
};

// What the map draws: the rows of a sonar table with a finite longitude, latitude and value in the chosen
// column, in table order (later points are drawn over earlier ones), and the colour scale over their values.
struct SonarMapData {
    SonarMapValue value_kind = SonarMapValue::temperature;
    std::vector<double> longitude;
    std::vector<double> latitude;
    std::vector<double> value;
    // Per point, the index of its file in source_files.
    std::vector<std::uint32_t> source;
    // The base names of the table's files, in table order.
    std::vector<std::string> source_files;
    ValueRange scale;

    std::size_t size() const { return value.size(); }
    bool empty() const { return value.empty(); }
};

// The map of a table coloured by the given column. Rows without a value, with a value that is not a finite
// number, or with a position that is not finite are left out.
SonarMapData sonar_map_data(const SonarTable& table, SonarMapValue kind);

// The colour scale of the values: from the smallest to the largest. When all are the same (or differ by no
// more than 1e-15 of their size), from that value less a tenth of its size to that value plus a tenth, and
// -0.1 to 0.1 around zero, so that every point takes the middle colour. Empty input gives -0.1 to 0.1.
ValueRange colour_scale_range(std::span<const double> values);

// Where the value falls on the scale, as an index into a colour table of 256 entries: the scale is cut into
// 256 equal steps; the largest value takes the last entry, values beyond the ends the end entries.
int colour_index(double value, ValueRange scale);

// The full view of coordinates along one axis: their extent widened by 5 % on each side; a single
// coordinate is first widened by 5 % of its size (0.05 around zero) so that the view never collapses.
ValueRange axis_view_range(std::span<const double> coordinates);

} // namespace orvenil
