#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvenil::bench {

enum class RootNamespace { gpx11, none };

// What kind of sonar log to write. The same options always give the same bytes: the track comes from a
// fixed seed, never from the clock or a random device.
struct SonarGpxOptions {
    std::uint64_t size_bytes = 10'000'000; // approximate size of the whole file
    bool decimal_comma = false;            // lat and lon written as 56,0123456789
    bool cp1251 = false;                   // Windows-1251 bytes and declaration; UTF-8 otherwise
    RootNamespace root_namespace = RootNamespace::gpx11;
};

// One fix of the generated boat track: position in degrees, depth in metres, water temperature in degrees
// Celsius, time in seconds since 1970.
struct SonarFix {
    double lat;
    double lon;
    double depth;
    double temperature;
    std::int64_t time;
};

// The first `count` fixes of the track that the generated files carry, without writing any GPX: a lake of
// a million points takes a moment this way instead of a 200 MB file.
std::vector<SonarFix> generate_lake_track(std::size_t count);

// Receives the file in order, in chunks of a few megabytes.
using ChunkSink = std::function<void(std::string_view)>;

// A sonar log as a Garmin unit exports it: a boat wandering over a lake near 56.0 N 37.5 E, every track
// point with time, water temperature (4..24 C) and depth (0.5..30 m) in a TrackPointExtension, some of
// them named, and waypoints with GpxExtensions WaypointExtension depth and temperature along the way.
void generate_sonar_gpx(const SonarGpxOptions& options, const ChunkSink& sink);

// The same file as one string.
std::string generate_sonar_gpx_text(const SonarGpxOptions& options);

} // namespace orvenil::bench
