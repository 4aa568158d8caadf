// The sounding files of a fuzzed lake-bottom computation: pieces of tracks over a small bowl-shaped lake
// (a mower's lines, rings, a straight run, thousands of fixes at one spot, a scatter), exact copies of them,
// groups far apart, and points of hostile values, until the case's budget of points is spent.

#include "bottom_fuzz_case.h"
#include "fuzzed_values.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace orvenil::fuzz {

namespace {

constexpr double metres_per_degree = 111'320.0;

struct Site {
    double lat = 0.0;
    double lon = 0.0;
};

// Beside the antimeridian, at the poles, on the equator and the prime meridian, or anywhere.
Site fuzzed_site(FuzzedDataProvider& bytes) {
    constexpr Site sites[] = {{55.75, 37.62},  {61.5, 179.9995},  {61.5, -179.9995}, {-45.2, 180.0},
                              {-45.2, -180.0}, {89.9995, 20.0},   {-89.9995, -60.0}, {0.0, 0.0},
                              {64.1, -21.9},   {89.99999, 179.9}, {-0.0001, 180.0}};
    constexpr int known = static_cast<int>(std::size(sites));
    const int choice = bytes.ConsumeIntegralInRange(0, known + 1);
    if (choice < known) {
        return sites[choice];
    }
    return {fuzzed_between(bytes, -90.0, 90.0), fuzzed_between(bytes, -180.0, 180.0)};
}

// The same bytes must give the same run, so the noise is a fixed sequence from a seed.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
    // Between -1 and 1.
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t state_;
};

// A bowl: shallowest at its rim, deepest at its centre.
struct Lake {
    Site centre;
    double radius_m = 200.0;
    double shallowest_m = 0.5;
    double deepest_m = 8.0;
    double noise_m = 0.0;
};

Lake fuzzed_lake(FuzzedDataProvider& bytes, Site centre) {
    Lake lake;
    lake.centre = centre;
    lake.radius_m = bytes.PickValueInArray({200.0, 40.0, 800.0, 3000.0, 20'000.0, 1.0});
    lake.shallowest_m = bytes.PickValueInArray({0.5, 0.31, 2.0, 0.3});
    lake.deepest_m = bytes.PickValueInArray({8.0, 1.5, 40.0, 0.35, 400.0, 10'999.0, 0.5});
    lake.noise_m = bytes.PickValueInArray({0.0, 0.05, 0.5, 5.0});
    return lake;
}

double bowl_depth(const Lake& lake, double east_m, double north_m) {
    const double share =
        std::min(1.0, (east_m * east_m + north_m * north_m) / (lake.radius_m * lake.radius_m));
    return lake.shallowest_m + (lake.deepest_m - lake.shallowest_m) * (1.0 - share);
}

// A fix so many metres east and north of the lake's centre, as a receiver gives it: within ±180.
PointRecord sounding_at(const Lake& lake, double east_m, double north_m, Noise& noise) {
    const double lat = lake.centre.lat + north_m / metres_per_degree;
    const double metres_per_degree_east =
        metres_per_degree * std::cos(lake.centre.lat * std::numbers::pi / 180.0);
    const double lon = std::remainder(lake.centre.lon + east_m / metres_per_degree_east, 360.0);
    const double depth = bowl_depth(lake, east_m, north_m) + lake.noise_m * noise.next();
    return PointRecord::read("", lat, lon, depth, std::nullopt, PointKind::trkpt);
}

// Points go in only while the case's budget lasts.
class PointSink {
public:
    PointSink(std::vector<PointRecord>& points, std::size_t& budget) : points_(points), budget_(budget) {}
    bool full() const { return budget_ == 0; }
    void add(PointRecord point) {
        if (budget_ > 0) {
            points_.push_back(std::move(point));
            --budget_;
        }
    }
    std::size_t size() const { return points_.size(); }
    std::vector<PointRecord>& points() { return points_; }

private:
    std::vector<PointRecord>& points_;
    std::size_t& budget_;
};

// Parallel lines across the lake, back and forth, as a boat mows a survey.
void add_mower_lines(FuzzedDataProvider& bytes, const Lake& lake, Noise& noise, PointSink& sink) {
    const int lines = bytes.ConsumeIntegralInRange(2, 24);
    const int per_line = bytes.ConsumeIntegralInRange(3, 64);
    for (int line = 0; line < lines && !sink.full(); ++line) {
        const double north = lake.radius_m * (2.0 * (line + 0.5) / lines - 1.0);
        const double half = std::sqrt(std::max(0.0, lake.radius_m * lake.radius_m - north * north));
        for (int step = 0; step < per_line; ++step) {
            const double along = -half + 2.0 * half * step / (per_line - 1);
            sink.add(sounding_at(lake, line % 2 == 0 ? along : -along, north, noise));
        }
    }
}

// Rings around the centre; a ring may end on its first point again.
void add_rings(FuzzedDataProvider& bytes, const Lake& lake, Noise& noise, PointSink& sink) {
    const int rings = bytes.ConsumeIntegralInRange(1, 8);
    const int per_ring = bytes.ConsumeIntegralInRange(3, 80);
    const bool closed = bytes.ConsumeBool();
    for (int ring = 1; ring <= rings && !sink.full(); ++ring) {
        const double radius = lake.radius_m * ring / rings;
        for (int step = 0; step < per_ring + (closed ? 1 : 0); ++step) {
            const double angle = 2.0 * std::numbers::pi * step / per_ring;
            sink.add(sounding_at(lake, radius * std::cos(angle), radius * std::sin(angle), noise));
        }
    }
}

// Fixes on one straight line through the lake: no area to triangulate.
void add_straight_run(FuzzedDataProvider& bytes, const Lake& lake, Noise& noise, PointSink& sink) {
    const int count = bytes.ConsumeIntegralInRange(3, 400);
    const double angle = fuzzed_between(bytes, 0.0, std::numbers::pi);
    for (int step = 0; step < count; ++step) {
        const double along = lake.radius_m * (2.0 * step / (count - 1) - 1.0);
        sink.add(sounding_at(lake, along * std::cos(angle), along * std::sin(angle), noise));
    }
}

// A boat at anchor: many fixes at one place.
void add_one_spot(FuzzedDataProvider& bytes, const Lake& lake, Noise& noise, PointSink& sink) {
    const int count = bytes.ConsumeIntegralInRange(1, 3000);
    const double east = fuzzed_between(bytes, -lake.radius_m, lake.radius_m);
    const double north = fuzzed_between(bytes, -lake.radius_m, lake.radius_m);
    for (int step = 0; step < count && !sink.full(); ++step) {
        sink.add(sounding_at(lake, east, north, noise));
    }
}

// Points anywhere within the lake's square.
void add_scatter(FuzzedDataProvider& bytes, const Lake& lake, Noise& noise, PointSink& sink) {
    const int count = bytes.ConsumeIntegralInRange(3, 300);
    for (int step = 0; step < count && !sink.full(); ++step) {
        const double east = lake.radius_m * noise.next();
        const double north = lake.radius_m * noise.next();
        sink.add(sounding_at(lake, east, north, noise));
    }
}

// The file's points from `first` on once more, times and all: a track exported twice.
void add_copy(FuzzedDataProvider& bytes, PointSink& sink) {
    if (sink.size() == 0) {
        return;
    }
    const std::size_t first = bytes.ConsumeIntegralInRange<std::size_t>(0, sink.size() - 1);
    const std::size_t end = sink.size();
    for (std::size_t index = first; index < end && !sink.full(); ++index) {
        sink.add(sink.points()[index]);
    }
}

// Points whose position or depth no sounder gives, or whose depth is missing, mixed with the lake's own.
void add_hostile_points(FuzzedDataProvider& bytes, const Lake& lake, PointSink& sink) {
    const int count = bytes.ConsumeIntegralInRange(1, 16);
    for (int step = 0; step < count; ++step) {
        const double lat = plausible_or_hostile(bytes, {lake.centre.lat, 90.0, -90.0, 90.0000001, 45.0});
        const double lon =
            plausible_or_hostile(bytes, {lake.centre.lon, 180.0, -180.0, 180.0000001, -179.9999999, 540.0});
        std::optional<double> depth =
            plausible_or_hostile(bytes, {lake.deepest_m, 0.3, std::nextafter(0.3, 1.0), -5.0, 11'000.0,
                                         std::nextafter(11'000.0, 2e4), 0.0});
        if (bytes.ConsumeIntegral<std::uint8_t>() >= 240) {
            depth.reset();
        }
        sink.add(PointRecord::read("", lat, lon, depth, std::nullopt, PointKind::trkpt));
    }
}

// When the fixes were taken: none, steadily on, all at one second, backwards, or at times no log holds.
void set_fix_times(FuzzedDataProvider& bytes, std::span<PointRecord> points) {
    const int mode = bytes.ConsumeIntegralInRange(0, 5);
    const double start = bytes.PickValueInArray({1.7e9, 0.0, -1e9, 1e15});
    for (std::size_t index = 0; index < points.size(); ++index) {
        const double step = static_cast<double>(index);
        switch (mode) {
        case 0:
            points[index].fix_time = start + step;
            break;
        case 1:
            points[index].fix_time.reset();
            break;
        case 2:
            points[index].fix_time = start;
            break;
        case 3:
            points[index].fix_time = start - step;
            break;
        case 4:
            points[index].fix_time = index % 2 == 0 ? std::optional<double>(start + step) : std::nullopt;
            break;
        default:
            points[index].fix_time = start + std::floor(step / 7.0);
            break;
        }
    }
}

enum class Piece { mower_lines, rings, straight_run, one_spot, scatter, copy, hostile_points };

void add_piece(FuzzedDataProvider& bytes, const Lake& lake, PointSink& sink) {
    Noise noise(bytes.ConsumeIntegral<std::uint8_t>());
    const std::size_t first = sink.size();
    switch (bytes.ConsumeIntegralInRange(0, 6)) {
    case static_cast<int>(Piece::mower_lines):
        add_mower_lines(bytes, lake, noise, sink);
        break;
    case static_cast<int>(Piece::rings):
        add_rings(bytes, lake, noise, sink);
        break;
    case static_cast<int>(Piece::straight_run):
        add_straight_run(bytes, lake, noise, sink);
        break;
    case static_cast<int>(Piece::one_spot):
        add_one_spot(bytes, lake, noise, sink);
        break;
    case static_cast<int>(Piece::scatter):
        add_scatter(bytes, lake, noise, sink);
        break;
    case static_cast<int>(Piece::copy):
        add_copy(bytes, sink);
        return; // a copy keeps the times it copied
    default:
        add_hostile_points(bytes, lake, sink);
        break;
    }
    set_fix_times(bytes, std::span(sink.points()).subspan(first));
}

// One file: pieces over its own lake, or over another thousands of kilometres away.
std::vector<PointRecord> fuzzed_points(FuzzedDataProvider& bytes, const Lake& home, std::size_t& budget) {
    std::vector<PointRecord> points;
    PointSink sink(points, budget);
    const int pieces = bytes.ConsumeIntegralInRange(1, 4);
    for (int piece = 0; piece < pieces && !sink.full(); ++piece) {
        const Lake lake =
            bytes.ConsumeIntegral<std::uint8_t>() < 200 ? home : fuzzed_lake(bytes, fuzzed_site(bytes));
        add_piece(bytes, lake, sink);
    }
    return points;
}

} // namespace

std::vector<SoundingFile> BottomFuzzCase::files() const {
    std::vector<SoundingFile> files;
    for (const FileEntry& entry : file_entries) {
        files.push_back({entry.source_file, point_lists[entry.point_list]});
    }
    return files;
}

BottomFuzzCase fuzzed_bottom_case(FuzzedDataProvider& bytes) {
    BottomFuzzCase fuzz_case;
    fuzz_case.settings = fuzzed_bottom_settings(bytes);
    const Lake home = fuzzed_lake(bytes, fuzzed_site(bytes));
    std::size_t budget = most_points_per_case;
    const int file_count = bytes.ConsumeIntegralInRange(1, 4);
    for (int file = 0; file < file_count; ++file) {
        const bool again = file > 0 && bytes.ConsumeIntegral<std::uint8_t>() >= 224;
        if (again) {
            // The same file dropped twice: the same points under the same name.
            fuzz_case.file_entries.push_back(fuzz_case.file_entries.back());
            continue;
        }
        fuzz_case.point_lists.push_back(fuzzed_points(bytes, home, budget));
        fuzz_case.file_entries.push_back({fuzzed_source_file(bytes), fuzz_case.point_lists.size() - 1});
    }
    return fuzz_case;
}

} // namespace orvenil::fuzz
