#pragma once

#include "device/core/unit_profile.h"
#include "device/core/upload_source.h"

#include <optional>
#include <string>
#include <vector>

namespace orvenil {

// The copy of the user's file made for one unit: routes and waypoints as the unit takes them, and what
// differs from the file, one Russian line each.
struct UnitCopy {
    std::vector<UploadRoute> routes;
    std::vector<UploadPoint> waypoints;
    std::vector<std::string> changes;
    // Names are written padded with blanks to this length (0: as they are); the unit's fixed 6-byte idents
    // take no other length.
    int padded_length = 0;
    // Elevations are written only where the unit's datatype keeps one (D108..D110).
    bool with_elevation = false;
};

// Why routes cannot go to this unit at all, in Russian, or an empty text: no route protocol known, or A200,
// with which pygarmin drops every route and reports success.
std::string route_upload_refusal(const UnitProfile& unit);
// The same for waypoints: no waypoint protocol known.
std::string waypoint_upload_refusal(const UnitProfile& unit);

// The routes of the file made for the unit: points renamed by the unit's rule, each route longer than the
// unit's points per route split into parts in order, route names kept where the header holds one, routes
// without points left out. Nothing, with the Russian reason in `failure`, when the file has no route or no
// route point, or when the unit's header (D200, D201) numbers every route 0 and more than one would go.
std::optional<UnitCopy> make_route_copy(const UploadSource& source, const UnitProfile& unit,
                                        std::string& failure);

// The waypoints of the file made for the unit. Nothing, with the reason, when the file has no waypoint or
// more than the unit holds where that is known.
std::optional<UnitCopy> make_waypoint_copy(const UploadSource& source, const UnitProfile& unit,
                                           std::string& failure);

} // namespace orvenil
