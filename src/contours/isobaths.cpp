#include "contours/isobaths.h"

#include "contours/cancel_flag.h"
#include "contours/contour_messages.h"
#include "contours/gdal_handles.h"
#include "contours/gdal_support.h"
#include "contours/local_projection.h"

#include <gdal_alg.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>
#include <system_error>

namespace orvenil {

namespace {

constexpr std::array<double, 5> round_intervals = {0.5, 1.0, 2.0, 5.0, 10.0};
constexpr std::size_t most_wanted_levels = 15;
// Levels are multiples of the interval, kept to a micrometre so that 3 x 0.3 is 0.9.
constexpr double level_resolution = 1e6;

double first_multiple_above(double depth, double interval) {
    return std::floor(depth / interval) + 1.0;
}

// In floating point: a tiny interval gives more levels than any integer holds.
double level_count(double min_depth, double max_depth, double interval) {
    const double first = first_multiple_above(min_depth, interval);
    const double last = std::ceil(max_depth / interval) - 1.0;
    return last < first ? 0.0 : last - first + 1.0;
}

// The shortest text that reads back as the value; fits the buffer whatever the value.
std::string number_text(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc{}) {
        throw std::length_error("number_text: no room for a number");
    }
    return std::string(buffer, result.ptr);
}

// Labels keep three decimals from half a millimetre up; beyond this or below that they would read as a
// row of digits or as 0, so the number takes the shortest form instead ("1e-19", "1e+300").
constexpr double largest_fixed_label = 1e15;
constexpr double smallest_fixed_label = 0.0005;

// "0.0004", "1e-19", "1e+300": the shortest digits, in the form printf's %g would choose.
std::string general_number(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general);
    if (result.ec != std::errc{}) {
        throw std::length_error("general_number: no room for a number");
    }
    return std::string(buffer, result.ptr);
}

std::string fixed_label_number(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
    if (result.ec != std::errc{}) {
        return general_number(value);
    }
    std::string text(buffer, result.ptr);
    while (text.back() == '0') {
        text.pop_back();
    }
    if (text.back() == '.') {
        text.pop_back();
    }
    return text == "-0" ? "0" : text;
}

std::string fixed_levels_option(const std::vector<double>& levels) {
    std::string option = "FIXED_LEVELS=";
    for (std::size_t index = 0; index < levels.size(); ++index) {
        if (index > 0) {
            option += ',';
        }
        option += number_text(levels[index]);
    }
    return option;
}

gdal_support::DatasetHandle raster_of(const DepthGrid& grid) {
    auto raster = gdal_support::create_dataset("MEM", "", static_cast<int>(grid.columns),
                                               static_cast<int>(grid.rows), 1, GDT_Float32);
    // Row 0 is the south row: a positive row step puts it there.
    double transform[6] = {grid.west_m, grid.cell_size_m, 0.0, grid.south_m, 0.0, grid.cell_size_m};
    raster->SetGeoTransform(transform);
    GDALRasterBand* band = raster->GetRasterBand(1);
    band->SetNoDataValue(std::numeric_limits<double>::quiet_NaN());
    if (band->RasterIO(GF_Write, 0, 0, static_cast<int>(grid.columns), static_cast<int>(grid.rows),
                       const_cast<float*>(grid.depths.data()), static_cast<int>(grid.columns),
                       static_cast<int>(grid.rows), GDT_Float32, 0, 0, nullptr) != CE_None) {
        gdal_support::QuietErrors::throw_last("GDAL: не удалось заполнить растр глубин");
    }
    return raster;
}

// The tracks' spacing where a ring lies: the median over the cells under its points (at most
// ring_spacing_samples of them); the fallback where the grid knows none there.
constexpr std::size_t ring_spacing_samples = 32;

double ring_spacing(const DepthGrid& grid, const OGRLineString& ring, double fallback) {
    if (grid.track_spacing.size() != grid.depths.size() || grid.cell_size_m <= 0.0) {
        return fallback;
    }
    const int count = ring.getNumPoints();
    const int step = std::max(1, count / static_cast<int>(ring_spacing_samples));
    std::vector<double> spacings;
    for (int index = 0; index < count; index += step) {
        const double column = (ring.getX(index) - grid.west_m) / grid.cell_size_m;
        const double row = (ring.getY(index) - grid.south_m) / grid.cell_size_m;
        // A ring runs between cell centres: the four cells around its point are all candidates.
        for (const double dc : {-0.5, 0.5}) {
            for (const double dr : {-0.5, 0.5}) {
                const double c = std::floor(column + dc);
                const double r = std::floor(row + dr);
                if (c >= 0.0 && r >= 0.0 && c < static_cast<double>(grid.columns) &&
                    r < static_cast<double>(grid.rows)) {
                    const float spacing = grid.track_spacing[static_cast<std::size_t>(r) * grid.columns +
                                                             static_cast<std::size_t>(c)];
                    if (!std::isnan(spacing)) {
                        spacings.push_back(spacing);
                    }
                }
            }
        }
    }
    if (spacings.empty()) {
        return fallback;
    }
    const auto middle = spacings.begin() + static_cast<std::ptrdiff_t>(spacings.size() / 2);
    std::nth_element(spacings.begin(), middle, spacings.end());
    return *middle;
}

// The line of a feature in degrees; none when it is no line or a closed one shorter than a circle as wide as
// the tracks' spacing where it lies: such a ring holds the soundings of one track at most, the sounder's
// noise on flat ground far more often than a hump.
Isobath isobath_of(OGRFeature& feature, const LocalProjection& projection, const DepthGrid& grid,
                   double fallback_spacing_m) {
    Isobath line;
    line.depth_m = feature.GetFieldAsDouble(0);
    const OGRGeometry* geometry = feature.GetGeometryRef();
    if (geometry == nullptr || wkbFlatten(geometry->getGeometryType()) != wkbLineString) {
        return line;
    }
    const OGRLineString* string = geometry->toLineString();
    // A ring narrower than the soundings' spacing, or a piece of line shorter than it (where painted water
    // ends in ragged edges), holds the soundings of one track at most.
    const double spacing = ring_spacing(grid, *string, fallback_spacing_m);
    if (string->get_Length() < (string->get_IsClosed() ? std::numbers::pi * spacing : spacing)) {
        return line;
    }
    std::vector<double> x(static_cast<std::size_t>(string->getNumPoints()));
    std::vector<double> y(x.size());
    for (std::size_t index = 0; index < x.size(); ++index) {
        x[index] = string->getX(static_cast<int>(index));
        y[index] = string->getY(static_cast<int>(index));
    }
    projection.to_degrees(x, y);
    line.points.reserve(x.size());
    for (std::size_t index = 0; index < x.size(); ++index) {
        // A line may run half a cell past the outermost sounding, which near a pole is past it.
        line.points.push_back({x[index], std::clamp(y[index], -90.0, 90.0)});
    }
    return line;
}

// GDAL's contour generator over the grid, at the given levels, without the rings too small to be more than
// noise (see isobath_of). Returns false when cancelled.
bool trace_levels(const DepthGrid& grid, const std::vector<double>& levels, double fallback_spacing_m,
                  std::vector<Isobath>& lines, const std::atomic<bool>* cancel) {
    gdal_support::QuietErrors quiet;
    const auto raster = raster_of(grid);
    const auto vectors = gdal_support::create_dataset("Memory", "", 0, 0, 0, GDT_Unknown);
    OGRLayer* layer = vectors->CreateLayer("isobaths", nullptr, wkbLineString, nullptr);
    OGRFieldDefn depth_field("depth", OFTReal);
    if (layer == nullptr || layer->CreateField(&depth_field) != OGRERR_NONE) {
        gdal_support::QuietErrors::throw_last("GDAL: не удалось создать слой изобат");
    }
    const std::string levels_option = fixed_levels_option(levels);
    const char* options[] = {levels_option.c_str(), "ELEV_FIELD=0", "NODATA=nan", nullptr};
    if (GDALContourGenerateEx(raster->GetRasterBand(1), layer, options,
                              gdal_support::progress_until_cancelled,
                              const_cast<std::atomic<bool>*>(cancel)) != CE_None) {
        if (is_cancelled(cancel)) {
            return false;
        }
        gdal_support::QuietErrors::throw_last("GDAL: не удалось провести изобаты");
    }
    const LocalProjection projection(grid.centre_lon, grid.centre_lat);
    layer->ResetReading();
    while (OGRFeature* feature = layer->GetNextFeature()) {
        Isobath line = isobath_of(*feature, projection, grid, fallback_spacing_m);
        OGRFeature::DestroyFeature(feature);
        if (line.points.size() >= 2) {
            lines.push_back(std::move(line));
        }
    }
    return true;
}

} // namespace

bool Isobath::closed() const {
    return points.size() >= 4 && points.front().lon == points.back().lon &&
           points.front().lat == points.back().lat;
}

double choose_isobath_interval(double min_depth_m, double max_depth_m) {
    for (double interval : round_intervals) {
        if (level_count(min_depth_m, max_depth_m, interval) <= static_cast<double>(most_wanted_levels)) {
            return interval;
        }
    }
    return round_intervals.back();
}

std::vector<double> isobath_levels(double min_depth_m, double max_depth_m, double interval_m) {
    std::vector<double> levels;
    const double counted = level_count(min_depth_m, max_depth_m, interval_m);
    if (!(counted <= static_cast<double>(max_isobath_levels))) {
        return levels;
    }
    const auto count = static_cast<std::size_t>(counted);
    const double first = first_multiple_above(min_depth_m, interval_m);
    levels.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        const double level = (first + static_cast<double>(index)) * interval_m;
        levels.push_back(std::round(level * level_resolution) / level_resolution);
    }
    return levels;
}

std::string isobath_label(double depth_m) {
    const double size = std::abs(depth_m);
    std::string text = std::isfinite(depth_m) &&
                               (size == 0.0 || (size >= smallest_fixed_label && size < largest_fixed_label))
                           ? fixed_label_number(depth_m)
                           : general_number(depth_m);
    std::replace(text.begin(), text.end(), '.', ',');
    return text + " м";
}

namespace {

std::optional<IsobathSet> isobaths_or_nothing(const BottomSurface& surface, std::optional<double> interval_m,
                                              const std::atomic<bool>* cancel) {
    IsobathSet set;
    if (surface.status != SurfaceStatus::built) {
        return set;
    }
    set.interval_m =
        interval_m ? *interval_m : choose_isobath_interval(surface.min_depth_m, surface.max_depth_m);
    if (!std::isfinite(set.interval_m) || set.interval_m <= 0.0) {
        BottomSettings asked;
        asked.interval_m = set.interval_m;
        set.message = *bottom_settings_problem(asked);
        return set;
    }
    const double count = level_count(surface.min_depth_m, surface.max_depth_m, set.interval_m);
    if (count > static_cast<double>(max_isobath_levels)) {
        set.message = too_many_isobaths_text(set.interval_m, count);
        return set;
    }
    const std::vector<double> levels =
        isobath_levels(surface.min_depth_m, surface.max_depth_m, set.interval_m);
    if (levels.empty()) {
        return set;
    }
    try {
        if (!trace_levels(surface.grid, levels, surface.track_spacing_m, set.lines, cancel)) {
            return std::nullopt;
        }
        // Each other lake in its own frame, at the same levels.
        for (const DepthGrid& lake : surface.more_lakes) {
            if (!trace_levels(lake, levels, surface.track_spacing_m, set.lines, cancel)) {
                return std::nullopt;
            }
        }
        std::stable_sort(set.lines.begin(), set.lines.end(),
                         [](const Isobath& a, const Isobath& b) { return a.depth_m < b.depth_m; });
    } catch (const gdal_support::GdalFailure& failure) {
        set.lines.clear();
        set.message = isobaths_failed_text(failure.what());
    }
    return set;
}

} // namespace

IsobathSet trace_isobaths(const BottomSurface& surface, std::optional<double> interval_m) {
    return *isobaths_or_nothing(surface, interval_m, nullptr);
}

std::optional<IsobathSet> trace_isobaths(const BottomSurface& surface, std::optional<double> interval_m,
                                         const std::atomic<bool>& cancel) {
    return isobaths_or_nothing(surface, interval_m, &cancel);
}

} // namespace orvenil
