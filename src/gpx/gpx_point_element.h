#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace orvenil {

// One element the extraction may look at: whether the point has one, and the text before its first child
// element (references resolved, comments skipped), as ElementTree's .text gives it.
struct ElementText {
    bool exists = false;
    std::string text;

    void reset() {
        exists = false;
        text.clear(); // keeps the buffer for the next point
    }
};

// Where a point's name may be, in order of preference: `name` in no namespace, in GPX 1.0, in GPX 1.1.
enum class NameSource : std::size_t { plain, gpx10, gpx11, count };

// Where a depth or a temperature may be, in order of preference: a direct GpxExtensions v3 child, a direct
// TrackPointExtension v1 child, a direct child in the point's own namespace, then inside the point's first
// `extensions`: a TrackPointExtension (v1/v2) block's `depth`/`wtemp`, then a GpxExtensions v3
// WaypointExtension/TrackPointExtension block's `Depth`/`Temperature`.
enum class ValueSource : std::size_t {
    gpxx_child,
    gpxtpx_child,
    own_child,
    trackpoint_extension,
    garmin_extension,
    count
};

// What the streaming parse keeps of one point element: its lat and lon attributes without namespace, and
// for each candidate kind only the first such element.
struct PointElement {
    bool has_lat = false;
    bool has_lon = false;
    std::string lat;
    std::string lon;
    std::array<ElementText, static_cast<std::size_t>(NameSource::count)> names;
    std::array<ElementText, static_cast<std::size_t>(ValueSource::count)> depths;
    std::array<ElementText, static_cast<std::size_t>(ValueSource::count)> temperatures;

    ElementText& name(NameSource source) { return names[static_cast<std::size_t>(source)]; }
    ElementText& depth(ValueSource source) { return depths[static_cast<std::size_t>(source)]; }
    ElementText& temperature(ValueSource source) { return temperatures[static_cast<std::size_t>(source)]; }

    void reset() {
        has_lat = false;
        has_lon = false;
        lat.clear();
        lon.clear();
        for (auto& e : names) {
            e.reset();
        }
        for (auto& e : depths) {
            e.reset();
        }
        for (auto& e : temperatures) {
            e.reset();
        }
    }
};

} // namespace orvenil
