#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orvenil::bench {

enum class RootNamespace { gpx11, none };

// One fix of the generated boat track: position in degrees, depth in metres, water temperature in degrees
// Celsius, time in seconds since 1970 and the milliseconds past it (a unit logging at 5 Hz).
struct SonarFix {
    double lat;
    double lon;
    double depth;
    double temperature;
    std::int64_t time;
    int milliseconds = 0;
};

// What kind of sonar log to write. The same options always give the same bytes: the track comes from a
// fixed seed, never from the clock or a random device.
struct SonarGpxOptions {
    std::uint64_t size_bytes = 10'000'000; // approximate size of the whole file
    bool decimal_comma = false;            // lat and lon written as 56,0123456789
    bool cp1251 = false;                   // Windows-1251 bytes and declaration; UTF-8 otherwise
    RootNamespace root_namespace = RootNamespace::gpx11;
    bool river = false; // the river survey (see RiverBottom) whole, whatever the size
    // When not empty: exactly these fixes as the track, whatever the size, without waypoints (a survey made
    // elsewhere). They must stay alive while the file is written.
    std::span<const SonarFix> fixes;
};

// The first `count` fixes of the track that the generated files carry, without writing any GPX: a lake of
// a million points takes a moment this way instead of a 200 MB file.
std::vector<SonarFix> generate_lake_track(std::size_t count);

// Metres east and north of the generated lake's middle (56.0 N 37.5 E) and back, as the generator places its
// fixes.
struct GeneratedFrame {
    static double x_of(double lon);
    static double y_of(double lat);
    static double lon_of(double x_m);
    static double lat_of(double y_m);
};

// The generated lake's shore lies this far from its middle; the boat turns back before 0.93 of it.
inline constexpr double generated_lake_radius_m = 1500.0;

// The depth of the lake's bottom (metres, before the sounder's noise) at a place in GeneratedFrame metres.
double lake_bottom_depth(double x_m, double y_m);

// How many fixes the track of a file written with these options carries.
std::size_t lake_track_fix_count(const SonarGpxOptions& options);

// A river 100 m wide and 3 km long winding through the lake's frame, surveyed as anglers survey narrow water:
// the boat zig-zags from bank to bank, touching each bank every 80 m, a fix every 3 m or so.
struct RiverBottom {
    static constexpr double half_width_m = 50.0;
    static constexpr double length_m = 3000.0;
    // The signed distance of a place from the river's middle line (negative on its right bank, looking east).
    static double offset_from_middle(double x_m, double y_m);
    // The depth there, NaN on land: 0.5 m at the banks, 3 to 6 m in the middle, with pools and shallows.
    static double depth(double x_m, double y_m);
    // The place of the point at x_m along the river and this far off its middle.
    static void place(double x_m, double offset_m, double& x, double& y);
};

std::vector<SonarFix> generate_river_survey();

// Receives the file in order, in chunks of a few megabytes.
using ChunkSink = std::function<void(std::string_view)>;

// A sonar log as a Garmin unit exports it: a boat wandering over a lake near 56.0 N 37.5 E, every track
// point with time, water temperature (4..24 C) and depth (0.5..30 m) in a TrackPointExtension, some of
// them named, and waypoints with GpxExtensions WaypointExtension depth and temperature along the way.
void generate_sonar_gpx(const SonarGpxOptions& options, const ChunkSink& sink);

// The same file as one string.
std::string generate_sonar_gpx_text(const SonarGpxOptions& options);

} // namespace orvenil::bench
