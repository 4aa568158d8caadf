/*
 * Writes isobaths as an OSM document and, beside it, the mkgmap style that draws them. Each
 * isobath becomes a way whose contour_ext tag comes from depth_class, and the rules in style_lines
 * choose the line type and zoom level by that tag. The tag values and the zoom levels therefore
 * have to agree between the document, the rules and the options file.
 */
#include "chart/depth_osm.h"

#include "gpx/file_io.h"
#include "gpx/longitude_unwrap.h"
#include "gpx/number_text.h"

#include <cmath>

namespace orvenil {
namespace {

constexpr double major_step_m = 5.0;
constexpr int lines_per_major = 5;
// Absorbs the rounding error of depths computed in floating point, which seldom hit a multiple
// exactly.
constexpr double tolerance = 1e-6;

// Measures the distance to the nearest multiple, so a value slightly below one passes as well as
// one slightly above. The step must not be zero.
bool multiple_of(double value, double step) {
    return std::abs(value - std::round(value / step) * step) < tolerance * std::max(1.0, step);
}

const char* class_tag(DepthClass kind) {
    switch (kind) {
    case DepthClass::major:
        return "depth_major";
    case DepthClass::intermediate:
        return "depth_intermediate";
    case DepthClass::minor:
        break;
    }
    return "depth_minor";
}

// Coarse levels show the major lines only: a lake a few kilometres across is seen whole at about 18.
constexpr const char* style_lines = "contour=depth & depth=* & contour_ext=depth_major\n"
                                    "\t{ name '${depth|conv:\"m=>ft\"}' }\n"
                                    "\t[0x25 resolution 18]\n"
                                    "contour=depth & depth=* & contour_ext=depth_intermediate\n"
                                    "\t{ name '${depth|conv:\"m=>ft\"}' }\n"
                                    "\t[0x24 resolution 20]\n"
                                    "contour=depth & depth=*\n"
                                    "\t{ name '${depth|conv:\"m=>ft\"}' }\n"
                                    "\t[0x23 resolution 22]\n";

} // namespace

DepthClass depth_class(double depth_m, double interval_m) {
    // An interval of 0.5 m gives max(5, 2.5) = 5 m, one of 2 m gives 10 m.
    const double major = std::max(major_step_m, lines_per_major * interval_m);
    if (multiple_of(depth_m, major)) {
        return DepthClass::major;
    }
    const bool even_line = interval_m > 0 && std::llround(depth_m / interval_m) % 2 == 0;
    return even_line ? DepthClass::intermediate : DepthClass::minor;
}

std::string depth_osm(const std::vector<Isobath>& lines, double interval_m) {
    std::string osm =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\" generator=\"Orvenil\">\n";
    long long next_node = 1;
    long long next_way = 1;
    // Ways gather apart from the nodes so that all the nodes can stand before the first way that
    // refers to them.
    std::string ways;
    for (const Isobath& line : lines) {
        if (line.points.size() < 2) {
            continue;
        }
        const bool closed = line.closed() && line.points.size() > 2;
        // The last point of a closed line repeats the first, so it gets no node: five points give
        // four nodes and five references, the last one back to the first node.
        const std::size_t own_points = closed ? line.points.size() - 1 : line.points.size();
        const long long first = next_node;
        ways += "<way id=\"" + std::to_string(next_way++) + "\">";
        for (std::size_t index = 0; index < own_points; ++index) {
            const GeoPoint& point = line.points[index];
            osm += "<node id=\"" + std::to_string(next_node) + "\" lat=\"" + fixed6_text(point.lat) +
                   "\" lon=\"" + fixed6_text(wrapped_longitude(point.lon)) + "\"/>\n";
            ways += "<nd ref=\"" + std::to_string(next_node++) + "\"/>";
        }
        if (closed) {
            ways += "<nd ref=\"" + std::to_string(first) + "\"/>";
        }
        ways += "<tag k=\"contour\" v=\"depth\"/><tag k=\"depth\" v=\"" + float_text(line.depth_m) +
                "\"/><tag k=\"contour_ext\" v=\"" + class_tag(depth_class(line.depth_m, interval_m)) +
                "\"/></way>\n";
    }
    return osm + ways + "</osm>\n";
}

void write_depth_style(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    write_file_atomically(folder / "info", "summary: Orvenil depth contours\n");
    write_file_atomically(folder / "version", "0\n");
    // These resolutions match those in style_lines, so major lines appear from level 3,
    // intermediate ones from level 2 and minor ones from level 1. Change both together.
    write_file_atomically(folder / "options", "levels = 0:24, 1:22, 2:20, 3:18\n");
    write_file_atomically(folder / "lines", style_lines);
}

} // namespace orvenil
