#pragma once

#include "gpx/point_record.h"

#include <filesystem>
#include <span>
#include <vector>

namespace orvenil {

// The columns of the route table: every field any point carries, in the order each first appears when the
// points are taken in route order and each point's fields in its own order.
std::vector<PointField> route_csv_columns(std::span<const PointRecord> points);

// The route as a CSV table: byte-order mark, a header of the columns above, one row per point, numbers in
// their shortest text, an empty field where the point lacks the field, has no value or not a number.
// Written whole or not at all; throws FileError.
void write_route_csv(std::span<const PointRecord> points, const std::filesystem::path& path);

// The route as a GPX route named "MyRoute". Throws FileError.
void write_route_gpx(std::span<const PointRecord> points, const std::filesystem::path& path);

} // namespace orvenil
