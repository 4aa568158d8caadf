/*
 * Reads what pygarmin prints about the unit. read_unit_protocols goes through the output line by
 * line and keeps the first waypoint and the first route protocol that protocol_line recognises,
 * leaving product_id empty; read_product_id takes that number from a separate output. Text that
 * does not read in full yields nothing rather than an error. The accessors find datatypes by their
 * position in the protocol's list.
 */
#include "device/core/unit_profile.h"

#include <charconv>

namespace orvenil {

namespace {

std::string_view trimmed(std::string_view text) {
    // Lines are split at the line feed alone, so a carriage return can still stand at the end.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<int> number_after(std::string_view text, char letter) {
    if (text.size() < 2 || text.front() != letter) {
        return std::nullopt;
    }
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + 1, end, value);
    // The number must reach the end of the text: "D108x" is refused, as is a value too large for
    // int.
    if (error != std::errc() || stop != end) {
        return std::nullopt;
    }
    return value;
}

// A protocol line, or nothing for any other line.
std::optional<UnitProtocol> protocol_line(std::string_view line) {
    line = trimmed(line);
    const std::size_t colon = line.find(':');
    const std::string_view name = trimmed(line.substr(0, colon));
    if (!number_after(name, 'A')) {
        return std::nullopt;
    }
    UnitProtocol protocol{std::string(name), {}};
    if (colon == std::string_view::npos) {
        return protocol;
    }
    std::string_view rest = line.substr(colon + 1);
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view datatype = trimmed(rest.substr(0, comma));
        // One unreadable entry discards the whole line; skipping it would shift the later
        // datatypes, which are found by position.
        if (!datatype_number(datatype)) {
            return std::nullopt;
        }
        protocol.datatypes.emplace_back(datatype);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return protocol;
}

std::optional<int> datatype_at(const std::optional<UnitProtocol>& protocol, std::size_t index) {
    if (!protocol || protocol->datatypes.size() <= index) {
        return std::nullopt;
    }
    return datatype_number(protocol->datatypes[index]);
}

} // namespace

std::optional<int> datatype_number(std::string_view datatype) {
    return number_after(datatype, 'D');
}

// The header comes first and the points second: "A201: D202, D108" gives 202 here and 108 for the
// points.
std::optional<int> UnitProfile::route_header_datatype() const {
    return datatype_at(routes, 0);
}

std::optional<int> UnitProfile::route_point_datatype() const {
    return datatype_at(routes, 1);
}

std::optional<int> UnitProfile::waypoint_datatype() const {
    return datatype_at(waypoints, 0);
}

UnitProfile read_unit_protocols(std::string_view output) {
    UnitProfile profile;
    while (!output.empty()) {
        const std::size_t end = output.find('\n');
        const std::optional<UnitProtocol> protocol = protocol_line(output.substr(0, end));
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
        if (!protocol) {
            continue;
        }
        // protocol_line lets through only names that number_after can read, so there is a value
        // here.
        const int number = *number_after(protocol->name, 'A');
        if (number >= 100 && number < 200 && !profile.waypoints) {
            profile.waypoints = protocol;
        } else if (number >= 200 && number < 300 && !profile.routes) {
            profile.routes = protocol;
        }
    }
    return profile;
}

std::optional<int> read_product_id(std::string_view output) {
    constexpr std::string_view label = "Product ID:";
    const std::size_t at = output.find(label);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view rest = output.substr(at + label.size());
    // Without a line feed the value runs to the end of the text.
    rest = trimmed(rest.substr(0, rest.find('\n')));
    int value = 0;
    const auto [stop, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (error != std::errc() || stop != rest.data() + rest.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace orvenil
