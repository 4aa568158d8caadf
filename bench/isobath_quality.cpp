/*
 * Scores drawn depth lines against a bottom whose depth can be asked for at a given place. The
 * lines are first turned into metres, and each is judged alone: its points against its own level,
 * its length in short steps for land and for distance to a sounding. The transects come last,
 * because a crossing on the true bottom may be matched by any line of the same level, so all the
 * converted lines must be at hand. NaN from the true depth means land throughout.
 */
#include "isobath_quality.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace orvenil::bench {
namespace {

// Two crossings of a level inside one step leave both samples on the same side of it, so neither
// is counted.
constexpr double transect_step_m = 0.5;
constexpr double length_step_m = 2.0;
constexpr double deepest_level_m = 60.0;

// The soundings in square buckets of the unmeasured limit, to ask whether any lies within it.
class SoundingBuckets {
public:
    explicit SoundingBuckets(const std::vector<MetricPoint>& soundings) {
        for (const MetricPoint& point : soundings) {
            buckets_[key(cell(point.x), cell(point.y))].push_back(point);
        }
    }

    // The answer holds for a limit up to the bucket side, unmeasured_beyond_m: a sounding that
    // near can only lie in the place's own bucket or one of the eight around it. A larger limit
    // would need more buckets searched.
    bool any_within(double x, double y, double limit) const {
        const std::int64_t column = cell(x);
        const std::int64_t row = cell(y);
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            for (std::int64_t dx = -1; dx <= 1; ++dx) {
                const auto found = buckets_.find(key(column + dx, row + dy));
                if (found == buckets_.end()) {
                    continue;
                }
                for (const MetricPoint& point : found->second) {
                    if (std::hypot(point.x - x, point.y - y) <= limit) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

private:
    // Floor keeps the buckets equally wide on both sides of zero: with a side of 50 m, -10 falls
    // in bucket -1 and 10 in bucket 0, while truncation would put both in 0.
    static std::int64_t cell(double value) {
        return static_cast<std::int64_t>(std::floor(value / unmeasured_beyond_m));
    }
    // Cells far apart may share a key, which only adds distant soundings to a bucket; any_within
    // measures the real distance, so its answer stays the same.
    static std::int64_t key(std::int64_t column, std::int64_t row) { return column * 1'000'003 + row; }

    std::unordered_map<std::int64_t, std::vector<MetricPoint>> buckets_;
};

// Distances along the transect where the true bottom crosses the level.
std::vector<double> true_crossings(const Transect& transect, const TrueDepth& truth, double level) {
    std::vector<double> crossings;
    const double length = std::hypot(transect.to.x - transect.from.x, transect.to.y - transect.from.y);
    const auto depth_at = [&](double along) {
        const double share = along / length;
        return truth(transect.from.x + share * (transect.to.x - transect.from.x),
                     transect.from.y + share * (transect.to.y - transect.from.y));
    };
    double previous = depth_at(0.0);
    for (double along = transect_step_m; along <= length; along += transect_step_m) {
        const double depth = depth_at(along);
        // Steps with land at either end are skipped. A negative product means the samples lie on
        // opposite sides of the level, so the divisor below cannot be zero.
        if (!std::isnan(previous) && !std::isnan(depth) && (previous - level) * (depth - level) < 0.0) {
            // Linear interpolation back from the later sample: depths 1.8 then 2.2 at 10.0 m, for
            // level 2.0, give 10.0 - 0.5 * 0.2 / 0.4 = 9.75 m.
            crossings.push_back(along - transect_step_m * (depth - level) / (depth - previous));
        }
        previous = depth;
    }
    return crossings;
}

// Distances along the transect where the polyline crosses it.
void drawn_crossings(const Transect& transect, const std::vector<MetricPoint>& line,
                     std::vector<double>& crossings) {
    const double ex = transect.to.x - transect.from.x;
    const double ey = transect.to.y - transect.from.y;
    const double length = std::hypot(ex, ey);
    for (std::size_t index = 1; index < line.size(); ++index) {
        const MetricPoint& a = line[index - 1];
        const MetricPoint& b = line[index];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double denominator = ex * dy - ey * dx;
        // The segment is parallel to the transect or has no length, so there is no single crossing
        // point.
        if (denominator == 0.0) {
            continue;
        }
        // t is the share of the way along the transect and u along the segment; both must be
        // within 0 to 1 for the two to meet.
        const double t = ((a.x - transect.from.x) * dy - (a.y - transect.from.y) * dx) / denominator;
        const double u = ((a.x - transect.from.x) * ey - (a.y - transect.from.y) * ex) / denominator;
        if (t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0) {
            // Both segment ends count, so a crossing exactly at a shared point can be added twice.
            // The caller only asks whether one is near, so repeats do no harm.
            crossings.push_back(t * length);
        }
    }
}

double length_of(const std::vector<MetricPoint>& line) {
    double length = 0.0;
    for (std::size_t index = 1; index < line.size(); ++index) {
        length += std::hypot(line[index].x - line[index - 1].x, line[index].y - line[index - 1].y);
    }
    return length;
}

} // namespace

IsobathQuality isobath_quality(const IsobathSet& isobaths, const ToMetres& to_metres, const TrueDepth& truth,
                               const std::vector<Transect>& transects,
                               const std::vector<MetricPoint>& soundings) {
    IsobathQuality quality;
    quality.lines = isobaths.lines.size();
    const SoundingBuckets buckets(soundings);
    std::vector<std::vector<MetricPoint>> lines;
    double sum_of_squares = 0.0;
    std::size_t vertices = 0;
    double total_length = 0.0;
    double unmeasured_length = 0.0;
    for (const Isobath& isobath : isobaths.lines) {
        // One entry per isobath, even an empty one, so that the same index finds its depth when
        // the transects are matched below.
        std::vector<MetricPoint>& line = lines.emplace_back();
        for (const GeoPoint& point : isobath.points) {
            line.push_back(to_metres(point));
        }
        const double length = length_of(line);
        if (isobath.closed() && length < short_ring_m) {
            ++quality.short_rings;
        }
        for (const MetricPoint& point : line) {
            const double depth = truth(point.x, point.y);
            if (!std::isnan(depth)) {
                sum_of_squares += (depth - isobath.depth_m) * (depth - isobath.depth_m);
                ++vertices;
            }
        }
        // Along the line in short steps: land, and places farther than the limit from any sounding.
        for (std::size_t index = 1; index < line.size(); ++index) {
            const MetricPoint& a = line[index - 1];
            const MetricPoint& b = line[index];
            const double piece = std::hypot(b.x - a.x, b.y - a.y);
            // At least one step, so a piece of no length does not divide by zero. A 5 m piece gets
            // 3 steps, each standing for 5/3 m.
            const int steps = std::max(1, static_cast<int>(std::ceil(piece / length_step_m)));
            for (int step = 0; step < steps; ++step) {
                // Each step is judged by its midpoint, and its whole length goes to land or
                // unmeasured on that answer.
                const double share = (step + 0.5) / steps;
                const double x = a.x + share * (b.x - a.x);
                const double y = a.y + share * (b.y - a.y);
                quality.on_land_m += std::isnan(truth(x, y)) ? piece / steps : 0.0;
                unmeasured_length += buckets.any_within(x, y, unmeasured_beyond_m) ? 0.0 : piece / steps;
            }
        }
        total_length += length;
    }
    quality.root_mean_square_m =
        vertices > 0 ? std::sqrt(sum_of_squares / static_cast<double>(vertices)) : 0.0;
    quality.unmeasured_length_share = total_length > 0.0 ? unmeasured_length / total_length : 0.0;

    // Every level of the interval, drawn or not, down to the deepest the transects reach.
    std::vector<double> levels;
    // The interval is tested in the condition because a zero or negative one would never reach the
    // deepest level.
    for (double level = isobaths.interval_m; isobaths.interval_m > 0.0 && level < deepest_level_m;
         level += isobaths.interval_m) {
        // Rounding removes the error that repeated adding builds up, so the level can be matched
        // to the lines' depths within 1e-6.
        levels.push_back(std::round(level * 1e6) / 1e6);
    }
    std::size_t drawn = 0;
    for (const Transect& transect : transects) {
        for (double level : levels) {
            std::vector<double> drawn_here;
            for (std::size_t index = 0; index < lines.size(); ++index) {
                if (std::abs(isobaths.lines[index].depth_m - level) < 1e-6) {
                    drawn_crossings(transect, lines[index], drawn_here);
                }
            }
            for (double crossing : true_crossings(transect, truth, level)) {
                ++quality.true_crossings;
                // Adds one at most per true crossing. One drawn crossing may serve several true
                // ones, and drawn crossings with no true one nearby do not lower the share.
                drawn += std::any_of(drawn_here.begin(), drawn_here.end(), [crossing](double at) {
                    return std::abs(at - crossing) <= crossing_tolerance_m;
                });
            }
        }
    }
    quality.crossings_drawn_share =
        quality.true_crossings > 0 ? static_cast<double>(drawn) / static_cast<double>(quality.true_crossings)
                                   : 0.0;
    return quality;
}

} // namespace orvenil::bench
