/*
 * Turns the routes or waypoints read from a file into a copy shaped for one unit, and gathers a
 * line of text for each kind of change made on the way. The two refusal functions tell from the
 * unit's profile alone whether an upload is possible, and the two builders do not call them. Each
 * builder derives a naming rule from the unit's datatype and product id, then passes every point
 * through one PointRenaming that writes into the copy's own change list. A builder that cannot
 * produce a copy sets the failure text and returns nothing; on success it leaves that text
 * untouched.
 */
#include "device/core/unit_copy.h"

#include "device/core/unit_name_rule.h"
#include "device/core/unit_names.h"

#include <algorithm>
#include <set>
#include <utility>

namespace orvenil {

namespace {

std::string quoted(const std::string& text) {
    return "«" + text + "»";
}

// The missing name is written without quotes, so it cannot be confused with a point that really
// bears those words as its name.
std::string original_text(const std::optional<std::string>& name) {
    return name ? quoted(*name) : std::string("без имени");
}

// A datatype the unit did not report is looked up as 0.
UnitNameRule rule_for(std::optional<int> datatype, const UnitProfile& unit) {
    return unit_name_rule(datatype.value_or(0), unit.product_id);
}

// The range includes both ends: 108, 109 and 110 give true, while 107, 111 and an unreported
// datatype give false.
bool keeps_elevation(std::optional<int> datatype) {
    return datatype && *datatype >= 108 && *datatype <= 110;
}

// The names of the points, given in order, with a change line for each name that differs (once per pair).
class PointRenaming {
public:
    // Holds a reference to the change list, so the list must outlive this object.
    PointRenaming(UnitNameRule rule, std::vector<std::string>& changes)
        : names_(std::move(rule)), changes_(changes) {}

    UploadPoint renamed(const UploadPoint& point) {
        UploadPoint copy = point;
        copy.name = names_.point_name(point.name, point.lat, point.lon);
        // An absent original name differs from any given name, so a nameless point is reported
        // too. The insert comes second in the condition, so only real changes enter the set.
        if (copy.name != point.name && reported_.insert({point.name, *copy.name}).second) {
            changes_.push_back(original_text(point.name) + " → " + quoted(*copy.name));
        }
        return copy;
    }

private:
    UnitNames names_;
    std::vector<std::string>& changes_;
    std::set<std::pair<std::optional<std::string>, std::string>> reported_;
};

void note_other_data(std::size_t count, std::vector<std::string>& changes) {
    // Zero adds no line, which keeps the change list empty for a copy that loses nothing.
    if (count > 0) {
        changes.push_back("прочие данные точек (комментарии, значки, время и др.) не передаются: " +
                          std::to_string(count));
    }
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// Adds the route's parts to the copy, each named, its points renamed.
void add_route(const UploadRoute& route, int points_per_route, UnitNames& route_names, bool names_kept,
               PointRenaming& points, UnitCopy& copy) {
    const auto per_route = static_cast<std::size_t>(points_per_route);
    // Division rounded up: with 50 points per route, 125 points give (125 + 49) / 50 = 3 parts,
    // and exactly 50 give 1. The route must have points, since 0 parts would leave no first name
    // to read below.
    const int parts = static_cast<int>((route.points.size() + per_route - 1) / per_route);
    const std::vector<std::string> names = route_names.route_names(route.name, parts);
    if (parts > 1) {
        copy.changes.push_back("маршрут " + original_text(route.name) + ": маршрут разбит на " +
                               std::to_string(parts) + " (" + joined(names) + ")");
    } else if (names_kept && names.front() != route.name) {
        copy.changes.push_back("маршрут " + original_text(route.name) + " → " + quoted(names.front()));
    }
    for (int part = 0; part < parts; ++part) {
        UploadRoute& piece = copy.routes.emplace_back();
        piece.name = names[static_cast<std::size_t>(part)];
        const auto first = route.points.begin() + static_cast<std::ptrdiff_t>(part * per_route);
        // The last part is cut at the route's end: for 125 points in parts of 50, part 2 runs from
        // 100 to min(125, 150) = 125.
        const auto last = route.points.begin() +
                          static_cast<std::ptrdiff_t>(std::min(route.points.size(), (part + 1) * per_route));
        for (auto point = first; point != last; ++point) {
            piece.points.push_back(points.renamed(*point));
        }
    }
}

} // namespace

// An empty result means that routes can be uploaded. The missing protocol is tested first because
// the later checks read through it.
std::string route_upload_refusal(const UnitProfile& unit) {
    if (!unit.routes) {
        return "прибор не сообщил протокол передачи маршрутов: загрузить в него маршрут нельзя";
    }
    if (unit.routes->name == "A200") {
        return "pygarmin не может загрузить маршруты в этот прибор: с его протоколом маршрутов A200 pygarmin "
               "не передаёт ни одного маршрута";
    }
    if (!unit.route_point_datatype()) {
        return "прибор не сообщил тип данных точек маршрута (" + unit.routes->name + ")";
    }
    return {};
}

std::string waypoint_upload_refusal(const UnitProfile& unit) {
    if (!unit.waypoint_datatype()) {
        return "прибор не сообщил протокол передачи точек: загрузить в него точки нельзя";
    }
    return {};
}

std::optional<UnitCopy> make_route_copy(const UploadSource& source, const UnitProfile& unit,
                                        std::string& failure) {
    if (source.routes.empty()) {
        failure = "в файле нет маршрутов (rte)";
        return std::nullopt;
    }
    const std::optional<int> point_datatype = unit.route_point_datatype();
    const UnitNameRule rule = rule_for(point_datatype, unit);
    UnitCopy copy;
    // A padded length of 0 marks a point datatype without the fixed ident.
    copy.padded_length = has_fixed_six_byte_ident(point_datatype.value_or(0)) ? rule.length : 0;
    copy.with_elevation = keeps_elevation(point_datatype);
    const bool names_kept = unit.route_header_datatype() == 202;
    const bool any_named = std::any_of(source.routes.begin(), source.routes.end(),
                                       [](const UploadRoute& route) { return route.name.has_value(); });
    // Said only where a name is lost: a copy that changes nothing is sent without asking.
    if (!names_kept && any_named) {
        copy.changes.push_back("прибор не хранит названий маршрутов (" +
                               (unit.routes ? joined(unit.routes->datatypes) : std::string()) +
                               "): названия не передаются");
    }
    UnitNames route_names(rule);
    // One object serves all routes, so a point renamed the same way in several of them is reported
    // once.
    PointRenaming points(rule, copy.changes);
    for (const UploadRoute& route : source.routes) {
        // Skipped before the split, which needs at least one point.
        if (route.points.empty()) {
            copy.changes.push_back("маршрут " + original_text(route.name) + " без точек не передаётся");
            continue;
        }
        add_route(route, rule.points_per_route, route_names, names_kept, points, copy);
    }
    if (copy.routes.empty()) {
        failure = "в маршрутах файла нет ни одной точки (rtept)";
        return std::nullopt;
    }
    // Counts the finished parts, not the file's routes: a single route of 60 points at 50 per
    // route makes two parts and is refused, while two routes of which one is empty pass.
    if (!names_kept && copy.routes.size() > 1) {
        failure = "прибор получает каждый маршрут под номером 0, поэтому за раз в него можно загрузить один "
                  "маршрут не длиннее " +
                  std::to_string(rule.points_per_route) +
                  " точек, а для него вышло маршрутов: " + std::to_string(copy.routes.size());
        return std::nullopt;
    }
    note_other_data(source.other_route_point_data, copy.changes);
    return copy;
}

std::optional<UnitCopy> make_waypoint_copy(const UploadSource& source, const UnitProfile& unit,
                                           std::string& failure) {
    if (source.waypoints.empty()) {
        failure = "в файле нет точек (wpt)";
        return std::nullopt;
    }
    const std::optional<int> datatype = unit.waypoint_datatype();
    const UnitNameRule rule = rule_for(datatype, unit);
    // Checked before anything is built, so the file is refused whole rather than cut short. A
    // count equal to the limit passes, and a rule without a limit accepts any number.
    if (rule.waypoint_limit && source.waypoints.size() > static_cast<std::size_t>(*rule.waypoint_limit)) {
        failure = "в файле точек: " + std::to_string(source.waypoints.size()) +
                  ", а прибор хранит не больше " + std::to_string(*rule.waypoint_limit);
        return std::nullopt;
    }
    UnitCopy copy;
    copy.padded_length = has_fixed_six_byte_ident(datatype.value_or(0)) ? rule.length : 0;
    copy.with_elevation = keeps_elevation(datatype);
    PointRenaming points(rule, copy.changes);
    for (const UploadPoint& waypoint : source.waypoints) {
        copy.waypoints.push_back(points.renamed(waypoint));
    }
    note_other_data(source.other_waypoint_data, copy.changes);
    return copy;
}

} // namespace orvenil
