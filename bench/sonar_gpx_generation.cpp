/*
 * Generates repeatable sonar surveys of an invented lake and river and writes them as GPX text of
 * a chosen size. LakeTrack wanders over the lake, generate_river_survey zigzags down the river,
 * and SurveyTrack presents either of them, or the caller's own fixes, as one stream. GpxWriter
 * estimates how many fixes will fit, writes the waypoints from a first pass over the track, then
 * the track itself from a second, and hands the text to a sink in chunks. The passes agree only
 * because every track starts from the same fixed seed. RiverBottom and lake_bottom_depth give the
 * true depths the surveys are drawn from.
 */
#include "sonar_gpx_generation.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <vector>

namespace orvenil::bench {

namespace {

// 4 MiB. GpxWriter hands its buffer to the sink once it reaches this size, so a file much larger
// than memory can be generated.
constexpr std::size_t chunk_bytes = std::size_t{4} << 20;
// Changing the seed changes every generated survey, the lake's and the river's alike.
constexpr std::uint64_t track_seed = 0x0b5e'55ed'1a4e'2024ULL;

constexpr double pi = 3.14159265358979323846;
constexpr double centre_lat = 56.0;
constexpr double centre_lon = 37.5;
constexpr double metres_per_degree = 111'320.0;
constexpr double lake_radius_m = generated_lake_radius_m;

constexpr std::int64_t start_time = 1'717'218'000; // 2024-06-01T05:00:00Z
constexpr std::int64_t seconds_per_fix = 2;
constexpr std::int64_t name_every = 40;
constexpr std::int64_t waypoint_every = 250;
constexpr std::int64_t segment_every = 20'000;

// splitmix64: tiny, fast, and the same sequence with every compiler and standard library.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e37'79b9'7f4a'7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58'476d'1ce4'e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d0'49bb'1331'11ebULL;
        return z ^ (z >> 31);
    }
    // The top 53 bits fill a double's mantissa exactly; the largest value is (2^53 - 1) / 2^53, so
    // 1.0 is never returned.
    double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; } // [0, 1)
    double symmetric() { return 2.0 * uniform() - 1.0; }                       // [-1, 1)

private:
    std::uint64_t state_;
};

// Bowl-shaped bottom with gentle ridges: deep in the middle, half a metre at the shore.
double bottom_depth(double x, double y) {
    // Places beyond the shore count as the shore, which keeps the bowl from going below 0.5 m.
    // Halfway out r is 0.5 and the bowl 0.5 + 29.5 * 0.75 = 22.6 m; the ridges then scale it by
    // 0.7 to 1.0. In the very middle they give 0.85, hence 25.5 m.
    double r = std::min(std::hypot(x, y) / lake_radius_m, 1.0);
    double bowl = 0.5 + 29.5 * (1.0 - r * r);
    double ridges = 0.85 + 0.15 * std::sin(x / 170.0) * std::cos(y / 230.0);
    return bowl * ridges;
}

double metres_per_lon_degree() {
    return metres_per_degree * std::cos(centre_lat * pi / 180.0);
}

// The river's middle line winds north and south of the lake's parallel; x runs east along it.
constexpr double river_swing_m = 100.0;
constexpr double river_bend_m = 1500.0;
// Length of one deep-and-shallow cycle along the river. It differs from the bend length, so the
// two patterns fall into step again only every 4500 m.
constexpr double river_pool_m = 900.0;
constexpr double river_leg_advance_m = 40.0; // the boat touches one bank, then the other 40 m on
constexpr double river_turn_from_bank_m = 1.0;
constexpr int river_fixes_per_leg = 35;

double river_middle(double x) {
    return river_swing_m * std::sin(2.0 * pi * x / river_bend_m);
}
double river_slope(double x) {
    return river_swing_m * 2.0 * pi / river_bend_m * std::cos(2.0 * pi * x / river_bend_m);
}
double river_curvature(double x) {
    const double k = 2.0 * pi / river_bend_m;
    return -river_swing_m * k * k * std::sin(k * x);
}

// The point of the middle line nearest to a place (Newton's method on the squared distance; the bends are
// far wider than the river, so the nearest point is the one near the place's own x).
double nearest_middle_x(double x, double y) {
    // The gradient is half the derivative of the squared distance, and `second` is the derivative
    // of the gradient. The curvature peaks near 0.00175 per metre, so `second` stays positive
    // while the place is within about 570 m north or south of the middle line; much farther off
    // the steps need not converge.
    double s = x;
    for (int step = 0; step < 8; ++step) {
        const double dy = river_middle(s) - y;
        const double gradient = (s - x) + dy * river_slope(s);
        const double second = 1.0 + river_slope(s) * river_slope(s) + dy * river_curvature(s);
        s -= gradient / second;
    }
    return s;
}

// A boat wandering over a round lake: the heading drifts at random and turns back towards the middle near
// the shore; the depth follows the bottom, the water warms and cools slowly.
class LakeTrack {
public:
    SonarFix next() {
        // The order of the random draws (heading, step, depth, temperature) is part of the result:
        // adding or moving one changes every later fix.
        heading_ += 0.15 * random_.symmetric();
        if (std::hypot(x_, y_) > 0.93 * lake_radius_m) {
            double inward = std::atan2(-y_, -x_);
            // std::remainder picks the shorter way round. With inward at 3.0 and the heading at
            // -3.0 the difference of 6.0 becomes -0.28, so the boat turns by -0.06 instead of
            // swinging 1.2 the other way. Taking a fifth of the angle at each fix makes the turn a
            // curve.
            heading_ += 0.2 * std::remainder(inward - heading_, 2.0 * pi);
        }
        double step_m = 2.5 + random_.uniform();
        x_ += step_m * std::cos(heading_);
        y_ += step_m * std::sin(heading_);

        SonarFix fix;
        fix.lat = centre_lat + y_ / metres_per_degree;
        fix.lon = centre_lon + x_ / (metres_per_degree * std::cos(centre_lat * pi / 180.0));
        // The noise is at most 5 cm either way; the clamp then holds readings to at least 0.5 m,
        // even at the shore where the ridges make the bottom shallower than that.
        fix.depth = std::clamp(bottom_depth(x_, y_) + 0.05 * random_.symmetric(), 0.5, 30.0);
        double season = std::sin(2.0 * pi * static_cast<double>(index_) / 36'000.0);
        fix.temperature =
            std::clamp(14.0 + 9.5 * season - 0.03 * fix.depth + 0.05 * random_.symmetric(), 4.0, 24.0);
        fix.time = start_time + index_ * seconds_per_fix;
        ++index_;
        return fix;
    }

private:
    SplitMix64 random_{track_seed};
    double x_ = 0.0; // metres east of the middle
    double y_ = 0.0; // metres north of the middle
    double heading_ = 0.7;
    std::int64_t index_ = 0;
};

// Cyrillic letters of Windows-1251: А..я are 0xC0..0xFF, Ё 0xA8, ё 0xB8. The names below use nothing else.
std::string utf8_to_cp1251(std::string_view utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto byte = static_cast<unsigned char>(utf8[i]);
        // ASCII passes through unchanged. A last byte is copied as it is, so that the two-byte
        // decoding below never reads past the end.
        if (byte < 0x80 || i + 1 == utf8.size()) {
            out += static_cast<char>(byte);
            continue;
        }
        unsigned code = ((byte & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
        if (code == 0x401) {
            out += '\xA8';
        } else if (code == 0x451) {
            out += '\xB8';
        } else {
            // Holds for U+0410 to U+044F only, which the code page keeps in the same order: U+0430
            // becomes 0xC0 + 0x20 = 0xE0. Any other character in a name would need a case of its
            // own.
            out += static_cast<char>(0xC0 + (code - 0x410));
        }
    }
    return out;
}

// Point names as a Russian angler gives them, already escaped for XML.
constexpr std::array<std::string_view, 8> name_stems = {
    "Яма", "Бровка", "Свал", "Коряжник", "Русло", "Отмель", "Ёлки у берега", "Коряги &amp; пни",
};

// The fixes a file carries: the wandering boat's, as many as the size asks for, or a list whole (the river
// survey, or the caller's own fixes).
class SurveyTrack {
public:
    // The caller's fixes take precedence over the river, and with neither the lake is used. The
    // caller's fixes are only viewed, not copied, so they must outlive the track.
    explicit SurveyTrack(const SonarGpxOptions& options) : whole_(options.fixes) {
        if (options.river && whole_.empty()) {
            river_ = generate_river_survey();
            whole_ = river_;
        }
    }
    // For a river, whole_ points into this object's own river_; a copied span would still point at
    // the original's vector. Declaring these also rules out implicit moves.
    SurveyTrack(const SurveyTrack&) = delete;
    SurveyTrack& operator=(const SurveyTrack&) = delete;

    bool whole() const { return !whole_.empty(); }
    std::int64_t whole_fix_count() const { return static_cast<std::int64_t>(whole_.size()); }
    // A list starts again from its first fix when it runs out, while the lake track has no end;
    // callers must stop by count or by size.
    SonarFix next() { return whole() ? whole_[next_++ % whole_.size()] : lake_.next(); }

private:
    LakeTrack lake_;
    std::vector<SonarFix> river_;
    std::span<const SonarFix> whole_;
    std::size_t next_ = 0;
};

class GpxWriter {
public:
    GpxWriter(const SonarGpxOptions& options, const ChunkSink& sink) : options_(options), sink_(sink) {
        // The spare 64 KiB is for text added past the chunk size before the next flush: numbers go
        // straight into the buffer, and only append() checks its size.
        buffer_.reserve(chunk_bytes + 64 * 1024);
        for (std::string_view stem : name_stems) {
            stems_.emplace_back(options.cp1251 ? utf8_to_cp1251(stem) : std::string(stem));
        }
    }

    void write_file() {
        write_header();
        std::int64_t estimated_fixes = estimate_fix_count();
        if (options_.fixes.empty()) {
            write_waypoints(estimated_fixes);
        }
        write_track();
        append("</gpx>\n");
        flush();
    }

private:
    // Measures real output: the mean size of 64 track points, plus one waypoint's size spread over
    // the 250 fixes it stands for. The room left after the header, divided by that, gives the
    // count. It only has to be close, because it decides how many waypoints are written, while
    // write_track measures the size itself.
    std::int64_t estimate_fix_count() {
        constexpr int sample = 64;
        std::string saved;
        // The header already in the buffer is set aside so that the sample can be measured alone,
        // and each way out must swap it back. The sample is far below a chunk, so none of it
        // reaches the sink.
        saved.swap(buffer_);
        SurveyTrack track(options_);
        if (track.whole()) {
            buffer_.swap(saved);
            return track.whole_fix_count();
        }
        for (int i = 0; i < sample; ++i) {
            SonarFix fix = track.next();
            append_track_point(fix, i);
        }
        double per_fix = static_cast<double>(buffer_.size()) / sample;
        buffer_.clear();
        append_waypoint(track.next(), 0);
        per_fix += static_cast<double>(buffer_.size()) / waypoint_every;
        buffer_.swap(saved);
        double room =
            static_cast<double>(options_.size_bytes) - static_cast<double>(written_ + buffer_.size());
        // A size smaller than the header makes the room negative; the count is still at least 1.
        return std::max<std::int64_t>(1, static_cast<std::int64_t>(room / per_fix));
    }

    void write_header() {
        append(options_.cp1251 ? "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                               : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
        append("<gpx");
        if (options_.root_namespace == RootNamespace::gpx11) {
            append(" xmlns=\"http://www.topografix.com/GPX/1/1\"");
        }
        append(" xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\""
               " xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\""
               " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
               " creator=\"sonar-gpx-generator\" version=\"1.1\">\n");
        append("  <metadata>\n    <time>");
        append_time(start_time);
        append("</time>\n  </metadata>\n");
    }

    void write_waypoints(std::int64_t fix_count) {
        // A fresh track replays the same fixes that write_track will write, so each waypoint lies
        // on the track.
        SurveyTrack track(options_);
        for (std::int64_t i = 0; i < fix_count; ++i) {
            SonarFix fix = track.next();
            // The first waypoint is fix 125, then 375, 625 and so on; a survey of 125 fixes or
            // fewer gets none.
            if (i % waypoint_every == waypoint_every / 2) {
                append_waypoint(fix, i);
            }
        }
    }

    void write_track() {
        append("  <trk>\n    <name>");
        append(stems_[0]);
        append(" ");
        append_time(start_time);
        append("</name>\n    <trkseg>\n");
        constexpr std::string_view closing = "    </trkseg>\n  </trk>\n</gpx>\n";
        SurveyTrack track(options_);
        // A list is written whole, whatever size_bytes says. The lake track goes on while the text
        // so far and the closing tags are under the size, so the file ends just past it, by less
        // than one point and a possible segment break. At least one point is written even when the
        // size is too small.
        const auto more = [&](std::int64_t i) {
            return track.whole() ? i < track.whole_fix_count()
                                 : written_ + buffer_.size() + closing.size() < options_.size_bytes || i == 0;
        };
        for (std::int64_t i = 0; more(i); ++i) {
            if (i > 0 && i % segment_every == 0) {
                append("    </trkseg>\n    <trkseg>\n");
            }
            append_track_point(track.next(), i);
        }
        append("    </trkseg>\n  </trk>\n");
    }

    void append_track_point(const SonarFix& fix, std::int64_t index) {
        append("      <trkpt");
        append_position(fix);
        append(">\n        <time>");
        append_time(fix.time, fix.milliseconds);
        append("</time>\n");
        if (index % name_every == 0) {
            append("        <name>");
            append_name(index);
            append("</name>\n");
        }
        append("        <extensions>\n          <gpxtpx:TrackPointExtension>\n            <gpxtpx:wtemp>");
        append_fixed(fix.temperature, 2, '.');
        append("</gpxtpx:wtemp>\n            <gpxtpx:depth>");
        append_fixed(fix.depth, 2, '.');
        append("</gpxtpx:depth>\n          </gpxtpx:TrackPointExtension>\n        </extensions>\n      "
               "</trkpt>\n");
    }

    void append_waypoint(const SonarFix& fix, std::int64_t index) {
        append("  <wpt");
        append_position(fix);
        append(">\n    <time>");
        append_time(fix.time);
        append("</time>\n    <name>");
        append_name(index);
        append("</name>\n    <sym>Fishing Area 1</sym>\n    <extensions>\n      <gpxx:WaypointExtension>\n"
               "        <gpxx:Depth>");
        append_fixed(fix.depth, 2, '.');
        append("</gpxx:Depth>\n        <gpxx:Temperature>");
        append_fixed(fix.temperature, 2, '.');
        append("</gpxx:Temperature>\n        <gpxx:DisplayMode>SymbolAndName</gpxx:DisplayMode>\n"
               "      </gpxx:WaypointExtension>\n    </extensions>\n  </wpt>\n");
    }

    void append_position(const SonarFix& fix) {
        char separator = options_.decimal_comma ? ',' : '.';
        append(" lat=\"");
        append_fixed(fix.lat, 10, separator);
        append("\" lon=\"");
        append_fixed(fix.lon, 10, separator);
        append("\"");
    }

    // Stem and number both come from index / name_every, so waypoint 125 and track point 120 share
    // the fourth stem and the number 4. After eight names the stems repeat, but the number keeps
    // growing.
    void append_name(std::int64_t index) {
        append(stems_[static_cast<std::size_t>(index / name_every) % stems_.size()]);
        append(" ");
        append_integer(index / name_every + 1, 1);
    }

    void append_fixed(double value, int decimals, char separator) {
        char text[64];
        auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        // std::to_chars ignores the locale and writes a dot, so this is the only place where a
        // decimal comma can arise.
        if (separator != '.') {
            std::replace(text, result.ptr, '.', separator);
        }
        buffer_.append(text, result.ptr);
    }

    void append_integer(std::int64_t value, int min_digits) {
        char text[32];
        auto result = std::to_chars(text, text + sizeof text, value);
        for (auto digits = result.ptr - text; digits < min_digits; ++digits) {
            buffer_ += '0';
        }
        buffer_.append(text, result.ptr);
    }

    // ISO 8601 in UTC, from seconds since 1970 (days to civil date after H. Hinnant).
    void append_time(std::int64_t seconds, int milliseconds = 0) {
        // Needs seconds of zero or more, since division rounds towards zero. For start_time there
        // are 19,875 whole days and 18,000 seconds left, which is 05:00.
        std::int64_t days = seconds / 86'400;
        std::int64_t second_of_day = seconds % 86'400;
        // Shifts the count to begin on 1 March of year 0, so that a leap day ends its year. For
        // start_time this gives 739,343: era 5, day 8,858 of the era, year 24 of the era.
        days += 719'468;
        std::int64_t era = days / 146'097;
        std::int64_t day_of_era = days - era * 146'097;
        std::int64_t year_of_era =
            (day_of_era - day_of_era / 1460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
        std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
        // Months count from March as 0. Day 92 of the year gives (460 + 2) / 153 = 3, so month 6,
        // and 92 - 92 + 1 = day 1. Indexes 10 and 11 are January and February, which belong to the
        // next calendar year.
        std::int64_t month_index = (5 * day_of_year + 2) / 153;
        std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
        std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
        std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
        append_integer(year, 4);
        buffer_ += '-';
        append_integer(month, 2);
        buffer_ += '-';
        append_integer(day, 2);
        buffer_ += 'T';
        append_integer(second_of_day / 3600, 2);
        buffer_ += ':';
        append_integer(second_of_day / 60 % 60, 2);
        buffer_ += ':';
        append_integer(second_of_day % 60, 2);
        if (milliseconds > 0) {
            buffer_ += '.';
            append_integer(milliseconds, 3);
        }
        buffer_ += 'Z';
    }

    void append(std::string_view text) {
        buffer_.append(text);
        if (buffer_.size() >= chunk_bytes) {
            flush();
        }
    }

    void flush() {
        if (!buffer_.empty()) {
            // The buffer is cleared and reused right after the call, so a sink must copy whatever
            // it wants to keep. written_ and the buffer's size together are the length of the file
            // so far.
            sink_(buffer_);
            written_ += buffer_.size();
            buffer_.clear();
        }
    }

    const SonarGpxOptions& options_;
    const ChunkSink& sink_;
    std::vector<std::string> stems_;
    std::string buffer_;
    std::uint64_t written_ = 0;
};

} // namespace

double GeneratedFrame::x_of(double lon) {
    return (lon - centre_lon) * metres_per_lon_degree();
}
double GeneratedFrame::y_of(double lat) {
    return (lat - centre_lat) * metres_per_degree;
}
double GeneratedFrame::lon_of(double x_m) {
    return centre_lon + x_m / metres_per_lon_degree();
}
double GeneratedFrame::lat_of(double y_m) {
    return centre_lat + y_m / metres_per_degree;
}

// The bottom without the reading noise and the clamp that LakeTrack adds to its fixes.
double lake_bottom_depth(double x_m, double y_m) {
    return bottom_depth(x_m, y_m);
}

// Generates the whole file just to count its track points, so it costs as much as writing one; the
// count depends on the text size and is not known beforehand.
std::size_t lake_track_fix_count(const SonarGpxOptions& options) {
    std::size_t count = 0;
    constexpr std::string_view opening = "<trkpt";
    std::string carry;
    generate_sonar_gpx(options, [&](std::string_view chunk) {
        // A tag cut between two chunks is found in the carried tail.
        const std::string text = carry + std::string(chunk);
        for (std::size_t at = text.find(opening); at != std::string::npos; at = text.find(opening, at + 1)) {
            count += at + opening.size() > carry.size() ? 1 : 0;
        }
        // Keeps five characters, one fewer than the tag, so a tag split between chunks is
        // completed next time while a whole one cannot be carried over and counted twice.
        carry = text.substr(text.size() - std::min(text.size(), opening.size() - 1));
    });
    return count;
}

// Signed distance from the middle line, positive on the north side: the vector from the nearest
// middle point is projected on the unit normal. It undoes place() for places near the river.
double RiverBottom::offset_from_middle(double x_m, double y_m) {
    const double s = nearest_middle_x(x_m, y_m);
    const double slope = river_slope(s);
    // Along the normal to the left of the direction of flow (east).
    return ((y_m - river_middle(s)) - slope * (x_m - s)) / std::sqrt(1.0 + slope * slope);
}

// NaN means no water: beyond a bank or past either end. The middle's depth swings between 3 and 6
// m along the river. Halfway from bank to middle, with a middle of 4.5 m, the depth is 0.5 + 4.0 *
// 0.707 = 3.3 m.
double RiverBottom::depth(double x_m, double y_m) {
    const double offset = offset_from_middle(x_m, y_m);
    const double s = nearest_middle_x(x_m, y_m);
    if (std::abs(offset) > half_width_m || std::abs(s) > length_m / 2.0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    const double middle = 4.5 + 1.5 * std::sin(2.0 * pi * s / river_pool_m);
    // Banks that shelve evenly into a rounded middle: the 1 m line runs some 4 m off the bank.
    const double share = (half_width_m - std::abs(offset)) / half_width_m;
    return 0.5 + (middle - 0.5) * std::sin(pi / 2.0 * share);
}

// x_m is a position on the middle line, not the resulting x: a positive offset shifts the place
// along the normal, so in a bend x differs from x_m.
void RiverBottom::place(double x_m, double offset_m, double& x, double& y) {
    const double slope = river_slope(x_m);
    const double norm = std::sqrt(1.0 + slope * slope);
    x = x_m - offset_m * slope / norm;
    y = river_middle(x_m) + offset_m / norm;
}

std::vector<SonarFix> generate_river_survey() {
    // The extra constant gives the river a random sequence apart from the lake track's.
    SplitMix64 random(track_seed ^ 0x5157'e5ULL);
    std::vector<SonarFix> fixes;
    const double reach = RiverBottom::half_width_m - river_turn_from_bank_m;
    std::int64_t index = 0;
    for (double start = -RiverBottom::length_m / 2.0; start < RiverBottom::length_m / 2.0;
         start += river_leg_advance_m) {
        // Even legs start at the south bank and odd ones at the north. The offset runs from side *
        // reach towards the opposite bank and stops at share 34/35; the next leg, with its side
        // flipped, begins exactly at that bank, so the zigzag has neither a gap nor a doubled fix.
        const double side =
            std::fmod((start + RiverBottom::length_m / 2.0) / river_leg_advance_m, 2.0) < 1.0 ? -1.0 : 1.0;
        for (int step = 0; step < river_fixes_per_leg; ++step) {
            const double share = static_cast<double>(step) / river_fixes_per_leg;
            double x = 0.0;
            double y = 0.0;
            RiverBottom::place(start + share * river_leg_advance_m, side * reach * (1.0 - 2.0 * share), x, y);
            // Up to half a metre each way is at most 0.71 m in all, less than the 1 m kept from
            // the bank, so the scatter does not carry a fix ashore.
            x += 0.5 * random.symmetric();
            y += 0.5 * random.symmetric();
            const double depth = RiverBottom::depth(x, y);
            SonarFix fix;
            fix.lat = GeneratedFrame::lat_of(y);
            fix.lon = GeneratedFrame::lon_of(x);
            // Scatter can push a fix past the river's end, where the depth is NaN; it then gets
            // the bank's 0.5 m, so no NaN enters the survey.
            fix.depth = (std::isnan(depth) ? 0.5 : depth) + 0.05 * random.symmetric();
            fix.temperature = 18.0;
            fix.time = start_time + index * seconds_per_fix;
            ++index;
            fixes.push_back(fix);
        }
    }
    return fixes;
}

// Gives the same fixes, in the same order, as the lake track of a generated file, but unrounded:
// the file keeps ten decimals of a degree and two of depth.
std::vector<SonarFix> generate_lake_track(std::size_t count) {
    std::vector<SonarFix> fixes;
    fixes.reserve(count);
    LakeTrack track;
    for (std::size_t i = 0; i < count; ++i) {
        fixes.push_back(track.next());
    }
    return fixes;
}

void generate_sonar_gpx(const SonarGpxOptions& options, const ChunkSink& sink) {
    GpxWriter(options, sink).write_file();
}

std::string generate_sonar_gpx_text(const SonarGpxOptions& options) {
    std::string text;
    // The text can end a little past size_bytes, and the extra chunk usually spares a
    // reallocation; a list of fixes may still outgrow it, as its length ignores size_bytes.
    text.reserve(options.size_bytes + chunk_bytes);
    generate_sonar_gpx(options, [&text](std::string_view chunk) { text.append(chunk); });
    return text;
}

} // namespace orvenil::bench
