#pragma once

// A generated lake whose depth is a known function of the distance from its centre, sampled along straight
// east-west boat tracks, and the conversions between its metres and degrees.

#include "contours/soundings.h"
#include "gpx/point_record.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace orvenil::testing {

// Equirectangular metres around the lake's centre on the sphere of WGS 84's major radius, the same frame the
// library projects into, so that a distance computed here is the distance the surface was built in.
struct LakeFrame {
    double centre_lon = 37.5;
    double centre_lat = 56.0;

    double metres_per_lat_degree() const { return 6378137.0 * std::numbers::pi / 180.0; }
    double metres_per_lon_degree() const {
        return metres_per_lat_degree() * std::cos(centre_lat * std::numbers::pi / 180.0);
    }
    double lon_of(double x) const { return centre_lon + x / metres_per_lon_degree(); }
    double lat_of(double y) const { return centre_lat + y / metres_per_lat_degree(); }
    // Across the antimeridian too: -179.99 lies just east of a centre at 180.
    double x_of(double lon) const {
        return std::remainder(lon - centre_lon, 360.0) * metres_per_lon_degree();
    }
    double y_of(double lat) const { return (lat - centre_lat) * metres_per_lat_degree(); }
    double distance_from_centre(double lon, double lat) const { return std::hypot(x_of(lon), y_of(lat)); }
};

// The bowl: 10.5 m in the middle, 0.5 m at the shore (radius 600 m), depth = 0.5 + 10 (1 - (r / R)^2).
struct BowlLake {
    LakeFrame frame;
    double radius_m = 600.0;
    double track_spacing_m = 20.0;
    double point_spacing_m = 5.0;

    double depth_at(double r) const { return 0.5 + 10.0 * (1.0 - (r / radius_m) * (r / radius_m)); }
    double radius_of_depth(double depth) const { return radius_m * std::sqrt((10.5 - depth) / 10.0); }

    // Points along tracks y = const, every track_spacing_m, inside the shore. keep_track(y) chooses the
    // tracks.
    std::vector<PointRecord> points(const std::function<bool(double)>& keep_track = {}) const {
        std::vector<PointRecord> points;
        const double first = -radius_m + track_spacing_m / 2.0;
        for (double y = first; y < radius_m; y += track_spacing_m) {
            if (keep_track && !keep_track(y)) {
                continue;
            }
            for (double x = -radius_m; x <= radius_m; x += point_spacing_m) {
                const double r = std::hypot(x, y);
                if (r <= radius_m) {
                    points.push_back(PointRecord::read("trkpt", frame.lat_of(y), frame.lon_of(x), depth_at(r),
                                                       std::nullopt, PointKind::trkpt));
                }
            }
        }
        return points;
    }

    // The same tracks turned north-south (x = const), level_m deeper: a log of another day, when the water
    // stood level_m higher.
    std::vector<PointRecord> north_south_points(double level_m) const {
        std::vector<PointRecord> points;
        for (const PointRecord& point : this->points()) {
            points.push_back(PointRecord::read("trkpt", frame.lat_of(frame.x_of(point.lon)),
                                               frame.lon_of(frame.y_of(point.lat)), *point.depth + level_m,
                                               std::nullopt, PointKind::trkpt));
        }
        return points;
    }
};

inline std::vector<SoundingFile> one_file(const std::vector<PointRecord>& points,
                                          const char* name = "lake.gpx") {
    return {SoundingFile{name, points}};
}

} // namespace orvenil::testing
