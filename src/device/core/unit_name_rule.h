#pragma once

#include <optional>
#include <string>

namespace orvenil {

// How the unit takes the names of waypoints and route points, and how many points it takes.
struct UnitNameRule {
    // The longest name in characters.
    int length = 10;
    // True: only capitals, digits, the blank and `extra_characters`; lower case becomes upper case. False:
    // any printable ASCII character, letter case kept.
    bool upper_case_only = true;
    std::string extra_characters;
    // Points a route may hold, and waypoints the unit may hold where a figure is known.
    int points_per_route = 30;
    std::optional<int> waypoint_limit;

    bool operator==(const UnitNameRule&) const = default;
};

// The rule for names of the given datatype (D100..D155 waypoint and route point datatypes) on the unit of
// the given product ID. Fixed 6-byte idents (D100..D105, D107, D150..D155) take 6 characters; the
// variable ones (D106, D108..D110) take what the model takes: gpsbabel's table of models in its Garmin
// serial format, 10 where the model is not in it.
UnitNameRule unit_name_rule(int datatype, std::optional<int> product_id);

// True when names of this datatype are a fixed field of exactly 6 bytes, which pygarmin packs only when the
// name has exactly that length (D100..D104, D107, D150..D155; its D105 takes any length).
bool has_fixed_six_byte_ident(int datatype);

} // namespace orvenil
