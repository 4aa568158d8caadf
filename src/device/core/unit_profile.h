#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvenil {

// One transfer protocol of the unit and its datatypes, as `pygarmin protocols` lists them ("A201" with
// "D202", "D108", "D210").
struct UnitProtocol {
    std::string name;
    std::vector<std::string> datatypes;

    bool operator==(const UnitProtocol&) const = default;
};

// What the program knows of the unit at the other end of the port: its waypoint (A1xx) and route (A2xx)
// protocols with their datatypes, and its product ID.
struct UnitProfile {
    std::optional<UnitProtocol> waypoints;
    std::optional<UnitProtocol> routes;
    std::optional<int> product_id;

    // The datatype number of the route header ("D202" gives 202) and of the route points, or nothing when the
    // route protocol does not name them.
    std::optional<int> route_header_datatype() const;
    std::optional<int> route_point_datatype() const;
    std::optional<int> waypoint_datatype() const;

    bool operator==(const UnitProfile&) const = default;
};

// The waypoint and route protocols of the output of `pygarmin protocols`: each line "Annn" or "Annn: Dnnn,
// Dnnn" (blank around it allowed) is a protocol; A100..A199 is the waypoint transfer, A200..A299 the route
// transfer. Other lines (titles, underlines, other protocols) are passed over.
UnitProfile read_unit_protocols(std::string_view protocols_output);

// The number after "Product ID:" in the output of `pygarmin info`, or nothing.
std::optional<int> read_product_id(std::string_view info_output);

// "D108" as 108; nothing for a text that is not "D" and digits.
std::optional<int> datatype_number(std::string_view datatype);

} // namespace orvenil
