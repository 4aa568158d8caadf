#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvenil {

// One track point of a downloaded track, with the numbers of its track and of its segment within that track
// (from 1, in document order; 0 when the point is outside any).
struct TrackPointRow {
    std::size_t track = 0;
    std::size_t segment = 0;
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> elevation;
    std::string time;
    std::optional<double> depth;
    std::optional<double> temperature;
};

struct TrackTable {
    std::vector<TrackPointRow> points;

    // True when any point has a depth or a temperature: the table then has those two columns.
    bool has_water_values() const;
};

// The track points of the GPX document the converter printed, in document order. `trk`, `trkseg` and
// `trkpt` count in no namespace, GPX 1.0 and GPX 1.1; lat and lon come from the point's attributes, the
// elevation and the time from its `ele` and `time` children; the depth from a `depth` child or from a
// `depth`/`Depth` in an extension block inside its `extensions`, the temperature likewise from `wtemp`, then
// `temperature`/`Temperature`, then `atemp` (pygarmin writes the unit's temperature there). Numbers follow
// the number rules; a value that is no number is left empty. Text of white space alone holds no points.
// Nothing, with the Russian reason in `failure`, when the text is not well-formed XML.
std::optional<TrackTable> read_track_table(std::string_view gpx_text, std::string& failure);

// The table as a CSV file, UTF-8 with a byte-order mark: the header track,segment,latitude,longitude,
// elevation,time, then depth,temperature when any point has either; numbers as float_text. Written whole
// or not at all; throws FileError.
void write_track_csv(const TrackTable& table, const std::filesystem::path& path);

} // namespace orvenil
