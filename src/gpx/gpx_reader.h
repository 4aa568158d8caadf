#pragma once

#include "gpx/gpx_point_element.h"
#include "gpx/point_record.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvenil {

// Reads GPX files leniently into point records: any text encoding, decimal commas in coordinates, Garmin
// prefixes used without declaration, control characters, a missing closing root tag, and XML too broken to
// parse, which a pattern reader then reads. Keeps no state: all operations are class-level.
class UniversalGPXParser {
public:
    // The points of the file: all track points, then all waypoints, then all route points. Throws
    // FileError when the file cannot be read and DecodeError when its text cannot be decoded.
    static std::vector<PointRecord> parse_gpx_file(const std::filesystem::path& filepath);

    // The same from the file's bytes (decoding included). Throws DecodeError.
    static std::vector<PointRecord> parse_gpx_bytes(std::string bytes);

    // The same from already decoded UTF-8 text: the repairs, the strict parses, then the pattern reader.
    // Never throws for any content.
    static std::vector<PointRecord> parse_gpx_text(std::string text);

    // One point element as the strict parse saw it, and its kind, as a read-shape record
    // (extract_point_data).
    static std::optional<PointRecord> _extract_point_data(const PointElement& point_el, PointKind point_type);

    // The pattern reader over raw text; never fails.
    static std::vector<PointRecord> _parse_gpx_fallback(std::string_view content);

    static std::optional<double> _comma_to_dot(std::optional<std::string_view> value);
};

} // namespace orvenil
