#pragma once

// Small sonar GPX files for the panel and map tests, written into a test's own folder.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace orvenil::testing {

struct SonarPoint {
    double lat;
    double lon;
    std::optional<double> depth;
    std::optional<double> temperature;
};

inline std::string sonar_gpx_text(const std::vector<SonarPoint>& points) {
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<gpx version=\"1.1\" creator=\"test\" "
                       "xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\">\n<trk><trkseg>\n";
    for (const SonarPoint& point : points) {
        text += "<trkpt lat=\"" + std::to_string(point.lat) + "\" lon=\"" + std::to_string(point.lon) + "\">";
        if (point.depth) {
            text += "<gpxx:depth>" + std::to_string(*point.depth) + "</gpxx:depth>";
        }
        if (point.temperature) {
            text += "<gpxx:temperature>" + std::to_string(*point.temperature) + "</gpxx:temperature>";
        }
        text += "</trkpt>\n";
    }
    return text + "</trkseg></trk>\n</gpx>\n";
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file of `count` points along a line, each with a depth and a temperature.
inline std::filesystem::path write_sonar_gpx(const std::filesystem::path& path, int count) {
    std::vector<SonarPoint> points;
    for (int i = 0; i < count; ++i) {
        points.push_back({56.0 + i * 0.001, 37.5 + i * 0.001, 2.0 + i, 10.0 + 0.5 * i});
    }
    write_text(path, sonar_gpx_text(points));
    return path;
}

} // namespace orvenil::testing
