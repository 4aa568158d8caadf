#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvenil {

// A waypoint or route point of the user's file as an upload takes it.
struct UploadPoint {
    std::optional<std::string> name; // nothing when the point has no name, or only white space
    double lat = 0.0;
    double lon = 0.0;
    std::optional<double> elevation;

    bool operator==(const UploadPoint&) const = default;
};

struct UploadRoute {
    std::optional<std::string> name;
    std::vector<UploadPoint> points;

    bool operator==(const UploadRoute&) const = default;
};

// What an upload reads of a GPX file.
struct UploadSource {
    std::vector<UploadRoute> routes;
    std::vector<UploadPoint> waypoints;
    // Children of the route points and of the waypoints other than `name` and `ele` (comments, symbols,
    // times, extensions...): the copy for the unit leaves them out.
    std::size_t other_route_point_data = 0;
    std::size_t other_waypoint_data = 0;
};

// The routes (`rte` with its `name` and `rtept`) and waypoints (`wpt`) of a GPX document in UTF-8, in
// document order; elements in no namespace, GPX 1.0 or GPX 1.1. A point's `lat` and `lon` are read by the
// number rules, a decimal comma allowed. Nothing, with the Russian reason in `failure`, when the text is not
// well-formed XML or a point has no usable coordinates.
std::optional<UploadSource> read_upload_source(std::string_view gpx_text, std::string& failure);

} // namespace orvenil
