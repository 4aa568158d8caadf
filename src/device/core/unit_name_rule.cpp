#include "device/core/unit_name_rule.h"

#include <utility>

namespace orvenil {

namespace {

// The lowest figure documented for serial units ("a maximum of 30 waypoints (50 in some units) in a route");
// no model's own figure is known.
constexpr int default_points_per_route = 30;

UnitNameRule upper_case(int length, std::string extra = {}) {
    return {length, true, std::move(extra), default_points_per_route, std::nullopt};
}

UnitNameRule mixed_case(int length) {
    return {length, false, {}, default_points_per_route, std::nullopt};
}

// gpsbabel 1.8, garmin.cc (GarminFormat::rw_init): the name length by product ID for units whose names are
// of variable length.
UnitNameRule rule_of_model(std::optional<int> product_id) {
    switch (product_id.value_or(0)) {
    case 130: // eTrex (yellow)
        return upper_case(6);
    case 295: // eTrex (yellow, software 3.30)
    case 696: // eTrex HC
    case 574: // Geko 201
        return upper_case(6, "+-");
    case 155: // GPS V
    case 404: // StreetPilot 2720
    case 520: // StreetPilot 2820
        return upper_case(20);
    case 382: // StreetPilot C320
        return mixed_case(30);
    case 292: // GPSMAP 60/76 Cx
    case 421: // Vista/Legend Cx
    case 694: // Legend HCx
    case 695: // Vista HC
    case 786: // HC model
    case 957: // Legend HC
        return mixed_case(14);
    case 291:  // GPSMAP 60CS, probably others
    case 1095: // GPS 72H
        return upper_case(10, "+-");
    case 231: // Quest
    case 463: // Quest 2
    case 429: // StreetPilot i3
        return mixed_case(30);
    case 577: // Rino 530HCx
        return mixed_case(14);
    case 484: // Forerunner 305
        return upper_case(8);
    default: // StreetPilot, (old) Rhino, GPSMAP 76 and every model not named
        return upper_case(10);
    }
}

} // namespace

bool has_fixed_six_byte_ident(int datatype) {
    return (datatype >= 100 && datatype <= 104) || datatype == 107 || (datatype >= 150 && datatype <= 155);
}

UnitNameRule unit_name_rule(int datatype, std::optional<int> product_id) {
    if (has_fixed_six_byte_ident(datatype) || datatype == 105) {
        return upper_case(6);
    }
    return rule_of_model(product_id);
}

} // namespace orvenil
