#pragma once

#include "gpx/point_record.h"

#include <filesystem>
#include <string>
#include <vector>

namespace orvenil {

// Writes an ordered list of points as one GPX 1.1 route whose points carry Garmin's route-point extension:
// the file that Garmin units accept for route upload.
class GPXRouteExporter {
public:
    explicit GPXRouteExporter(std::vector<PointRecord> points, std::string route_name = "Route");

    // The whole file, replacing any file of that name, written completely or not at all. Throws FileError.
    void export_file(const std::filesystem::path& filename) const;

    // The exact file text with LF line breaks (the file itself carries the platform's line breaks).
    std::string document_text() const;

    std::vector<PointRecord> points;
    std::string route_name;
};

} // namespace orvenil
