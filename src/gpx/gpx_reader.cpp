#include "gpx/gpx_reader.h"

#include "gpx/file_io.h"
#include "gpx/fix_time.h"
#include "gpx/gpx_encoding.h"
#include "gpx/gpx_fallback.h"
#include "gpx/gpx_repairs.h"
#include "gpx/gpx_strict_parse.h"
#include "gpx/number_text.h"
#include "gpx/unicode_space.h"

#include <exception>

namespace orvenil {

namespace {

// The element names under which a depth or a temperature may stand in a point's text.
struct FallbackTags {
    std::string_view plain;      // the reader's own pattern: <TAG> or <gpxx:TAG>
    std::string_view trackpoint; // inside a TrackPointExtension block
    std::string_view garmin;     // inside a WaypointExtension or TrackPointExtension block
};

// The first candidate whose text reads as a number: the reader's own pattern, then Garmin's extension blocks
// (real sonar exports keep their values only there), each matched with any prefix.
std::optional<double> fallback_number(std::string_view body, const FallbackTags& tags) {
    if (const auto text = find_fallback_value(body, tags.plain)) {
        if (const auto value = UniversalGPXParser::_comma_to_dot(*text)) {
            return value;
        }
    }
    if (const auto text = find_fallback_block_value(body, {"TrackPointExtension"}, tags.trackpoint)) {
        if (const auto value = UniversalGPXParser::_comma_to_dot(*text)) {
            return value;
        }
    }
    if (const auto text =
            find_fallback_block_value(body, {"WaypointExtension", "TrackPointExtension"}, tags.garmin)) {
        return UniversalGPXParser::_comma_to_dot(*text);
    }
    return std::nullopt;
}

} // namespace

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

std::optional<PointRecord> UniversalGPXParser::_extract_point_data(const PointElement& point_el,
                                                                   PointKind point_type) {
    return extract_point_data(point_el, point_type);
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
            PointRecord point = PointRecord::read(
                std::string(name ? strip_unicode_space(*name) : point_kind_text(match->kind)), *lat, *lon,
                fallback_number(match->body, {"depth", "depth", "Depth"}),
                fallback_number(match->body, {"temperature", "wtemp", "Temperature"}), match->kind);
            if (const auto time = find_fallback_time(match->body)) {
                point.fix_time = parse_fix_time(*time);
            }
            points.push_back(std::move(point));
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
