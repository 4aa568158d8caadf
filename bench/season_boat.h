#pragma once

// The pieces a season's sonar logs are made of: where the boat went (survey lines, passes, stays at anchor or
// at the ramp), what the sounder read there, and what goes wrong with the readings. Everything comes from
// fixed seeds, so a log is the same on every machine.

#include "gpx/point_record.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace orvenil::bench {

// Metres east and north of a water's middle, on the sphere of WGS 84's major radius: the frame the lake
// bottom itself projects into, so a distance here is a distance there.
struct SeasonFrame {
    double centre_lat = 56.0;
    double centre_lon = 37.5;

    double lon_of(double x_m) const;
    double lat_of(double y_m) const;
    double x_of(double lon) const;
    double y_of(double lat) const;
};

// The true depth at a place of a water's frame, NaN on land.
using BottomDepth = std::function<double(double x, double y)>;

struct Place {
    double x;
    double y;
};

// The boat's true places, in order, one per fix.
using BoatPath = std::vector<Place>;

// Straight lines of constant y across the water, every `line_spacing_m`, a fix every `fix_spacing_m`, sailed
// back and forth; the boat follows the shore to the next line. Only places where the bottom is water and
// `keep` holds (all when empty) are kept.
BoatPath survey_lines(const BottomDepth& depth, double reach_m, double line_spacing_m, double fix_spacing_m,
                      const std::function<bool(const Place&)>& keep = {});

// The same with lines of constant x.
BoatPath survey_columns(const BottomDepth& depth, double reach_m, double line_spacing_m, double fix_spacing_m,
                        const std::function<bool(const Place&)>& keep = {});

// From one place to another in a straight line, a fix every `fix_spacing_m`, neither end included.
BoatPath passage(const Place& from, const Place& to, double fix_spacing_m);

// A boat held in one spot for `fix_count` fixes: swinging on its rope within an ellipse of the half-axes
// given (a few minutes per swing) while the position wanders by a metre or so.
BoatPath held_in_place(const Place& spot, std::size_t fix_count, double fix_interval_s, double swing_east_m,
                       double swing_north_m, std::uint64_t seed);

// One after the other.
BoatPath joined(std::initializer_list<BoatPath> paths);

struct SounderSettings {
    double first_fix_time = 1'717'218'000.0; // 2024-06-01T05:00:00Z
    double fix_interval_s = 1.0;             // 1 Hz; 0.2 at 5 Hz
    double position_error_m = 0.5;           // each fix off the true place by up to this, each way
    double depth_noise_m = 0.05;             // each reading off the true depth by up to this, each way
    double depth_bias_m = 0.0;               // added to every reading (a water level, a transducer's depth)
    std::uint64_t seed = 1;
};

// The logged fixes of a path: the fix's place with its error, the reading of the true place's depth with its
// noise and bias (to the centimetre, as a unit writes it), the time of each fix one interval after the last.
std::vector<PointRecord> sound_path(const BoatPath& path, const BottomDepth& depth, const SeasonFrame& frame,
                                    const SounderSettings& sounder);

// The seconds since 1970 of a morning of the 2024 season, `day` days after the first of May, 06:00 UTC.
double season_morning(std::size_t day);

// What a dropout reads in place of the bottom.
enum class DropoutReading {
    zero,         // 0 m: no bottom found
    lost_bottom,  // 80 m: the sounder's range
    double_echo,  // twice the depth: the second echo taken for the bottom
    false_shallow // 1 to 5 m: surface clutter or a school of fish, in deeper water
};

// Replaces runs of `shortest` to `longest` readings, one run starting about every `run_every` readings, with
// what the dropout reads (cycling through `readings`).
void add_dropouts(std::vector<PointRecord>& points, const std::vector<DropoutReading>& readings,
                  std::size_t run_every, std::size_t shortest, std::size_t longest, std::uint64_t seed);

// The times of a log's next part begin one interval after its last fix.
double time_after(const std::vector<PointRecord>& points, double fix_interval_s);

// Every point of the parts in order.
std::vector<PointRecord> concatenated(std::initializer_list<const std::vector<PointRecord>*> parts);

// splitmix64: the same sequence with every compiler and standard library.
class SeasonRandom {
public:
    explicit SeasonRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    double uniform();   // [0, 1)
    double symmetric(); // [-1, 1)

private:
    std::uint64_t state_;
};

} // namespace orvenil::bench
