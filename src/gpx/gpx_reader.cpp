#include "gpx/gpx_reader.h"

#include "gpx/file_io.h"
#include "gpx/gpx_fallback.h"
#include "gpx/gpx_namespaces.h"
#include "gpx/gpx_point_element.h"
#include "gpx/gpx_repairs.h"
#include "gpx/gpx_strict_parse.h"
#include "gpx/number_text.h"
#include "gpx/text_decoding.h"
#include "gpx/unicode_space.h"

#include <charconv>
#include <exception>

namespace orvenil {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// An optional minus, digits, and optionally a point followed by digits.
bool is_plain_decimal(std::string_view text) {
    std::size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    const std::size_t integer_start = i;
    while (i < text.size() && is_digit(text[i])) {
        ++i;
    }
    if (i == integer_start) {
        return false;
    }
    if (i == text.size()) {
        return true;
    }
    if (text[i] != '.' || ++i == text.size()) {
        return false;
    }
    while (i < text.size() && is_digit(text[i])) {
        ++i;
    }
    return i == text.size();
}

// Coordinates and sonar values are nearly always plain decimals ("21.9477193337"). Those read the same with
// std::from_chars as with the full number syntax of _comma_to_dot, at a fraction of its cost, which matters
// at four numbers per point of a large sonar log.
std::optional<double> read_number(std::string_view text) {
    if (is_plain_decimal(text)) {
        double value = 0.0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size()) {
            return value;
        }
    }
    return UniversalGPXParser::_comma_to_dot(text);
}

// The first existing candidate decides, even when empty: then the point is named after its kind.
std::string point_name(const PointElement& element, PointKind point_type) {
    for (const ElementText& candidate : element.names) {
        if (candidate.exists) {
            return std::string(candidate.text.empty() ? point_kind_text(point_type)
                                                      : strip_unicode_space(candidate.text));
        }
    }
    return std::string(point_kind_text(point_type));
}

// The first candidate that exists, has text and reads as a number.
template <typename Candidates> std::optional<double> first_value(const Candidates& candidates) {
    for (const ElementText& candidate : candidates) {
        if (candidate.exists && !candidate.text.empty()) {
            if (const auto value = read_number(candidate.text)) {
                return value;
            }
        }
    }
    return std::nullopt;
}

} // namespace

const PrefixTable& PrefixTable::standard() {
    static const PrefixTable table{gpx_ns::gpx10, gpx_ns::gpxx, gpx_ns::gpxtpx};
    return table;
}

std::vector<PointRecord> UniversalGPXParser::parse_gpx_file(const std::filesystem::path& filepath) {
    return parse_gpx_bytes(read_file_bytes(filepath));
}

std::vector<PointRecord> UniversalGPXParser::parse_gpx_bytes(std::string bytes) {
    // The raw bytes are given up to the decoder, so they are gone before parsing starts. A statement of its
    // own: a parameter may live until the end of the full expression that holds the call (it does with GCC
    // and Clang), which would keep the bytes of a re-encoded file alive during the whole parse.
    std::string text = decode_gpx_bytes(std::move(bytes));
    return parse_gpx_text(std::move(text));
}

std::vector<PointRecord> UniversalGPXParser::parse_gpx_text(std::string text) {
    try {
        text = repair_coordinate_commas(std::move(text));
        text = declare_missing_garmin_prefixes(std::move(text));
        if (auto points = parse_points_strictly(text)) {
            return std::move(*points);
        }
        text = remove_control_characters(std::move(text));
        text = close_missing_gpx_root(std::move(text));
        if (auto points = parse_points_strictly(text)) {
            return std::move(*points);
        }
    } catch (const std::exception&) {
        // Whatever else went wrong, the pattern reader still gets the text as far as it was repaired.
    }
    return _parse_gpx_fallback(text);
}

// The candidates were gathered during the parse with the fixed prefix table (PrefixTable::standard()), so the
// table is not consulted again here.
std::optional<PointRecord> UniversalGPXParser::_extract_point_data(const PointElement& point_el,
                                                                   const PrefixTable& /*namespaces*/,
                                                                   PointKind point_type) {
    try {
        if (!point_el.has_lat || !point_el.has_lon) {
            return std::nullopt;
        }
        const auto lat = read_number(point_el.lat);
        const auto lon = read_number(point_el.lon);
        if (!lat || !lon) {
            return std::nullopt;
        }
        return PointRecord::read(point_name(point_el, point_type), *lat, *lon, first_value(point_el.depths),
                                 first_value(point_el.temperatures), point_type);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<PointRecord> UniversalGPXParser::_parse_gpx_fallback(std::string_view content) {
    std::vector<PointRecord> points;
    FallbackPointScanner scanner(content);
    while (const auto match = scanner.next()) {
        try {
            const auto lat = _comma_to_dot(match->lat);
            const auto lon = _comma_to_dot(match->lon);
            if (!lat || !lon) {
                continue;
            }
            const auto name = find_fallback_name(match->body);
            const auto depth = find_fallback_value(match->body, "depth");
            const auto temperature = find_fallback_value(match->body, "temperature");
            points.push_back(PointRecord::read(
                std::string(name ? strip_unicode_space(*name) : point_kind_text(match->kind)), *lat, *lon,
                depth ? _comma_to_dot(*depth) : std::nullopt,
                temperature ? _comma_to_dot(*temperature) : std::nullopt, match->kind));
        } catch (const std::exception&) {
            // A fault on one point loses only that point.
        }
    }
    return points;
}

std::optional<double> UniversalGPXParser::_comma_to_dot(std::optional<std::string_view> value) {
    return comma_to_dot(value);
}

} // namespace orvenil
