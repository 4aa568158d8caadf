/*
 * Converts between WGS 84 degrees and metres in a frame centred on a given point. The constructor
 * asks OSR for the projection of three points, fits an affine map to them and inverts it. After
 * that, both conversions are plain arithmetic on the stored coefficients, done in place, with no
 * further call to OSR.
 */
#include "contours/local_projection.h"

#include "contours/gdal_support.h"
#include "contours/wgs84_reference.h"

#include <ogr_spatialref.h>

#include <cmath>
#include <cstddef>
#include <memory>

namespace orvenil {

namespace {

struct TransformDeleter {
    void operator()(OGRCoordinateTransformation* transform) const {
        OGRCoordinateTransformation::DestroyCT(transform);
    }
};
using TransformHandle = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

// The centre's latitude is also the standard parallel, so east-west distances are true along it
// and stretch or shrink away from it. The traditional axis order keeps x as the easting and y as
// the northing.
OGRSpatialReference local_equirectangular(double centre_lon, double centre_lat) {
    OGRSpatialReference local;
    local.SetProjCS("Orvenil local frame");
    local.SetWellKnownGeogCS("WGS84");
    local.SetEquirectangular2(centre_lat, centre_lon, centre_lat, 0.0, 0.0);
    local.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return local;
}

// OGR reports failure with a null pointer, turned into an exception here, so callers can
// dereference the handle without a check.
TransformHandle make_transform(const OGRSpatialReference& from, const OGRSpatialReference& to) {
    TransformHandle transform(OGRCreateCoordinateTransformation(&from, &to));
    if (!transform) {
        gdal_support::QuietErrors::throw_last("OSR: не удалось построить местную проекцию");
    }
    return transform;
}

// The projection is linear in longitude and latitude, so three points give it whole.
// The steps go towards the middle of the map, so that no point of the three lies beyond ±180 or ±90.
LocalProjection::Affine affine_of(OGRCoordinateTransformation& transform, double lon, double lat) {
    const double step_lon = lon < 0.0 ? 1.0 : -1.0;
    const double step_lat = lat < 0.0 ? 1.0 : -1.0;
    double x[3] = {lon, lon + step_lon, lon};
    double y[3] = {lat, lat, lat + step_lat};
    if (!transform.Transform(3, x, y, nullptr)) {
        gdal_support::QuietErrors::throw_last("OSR: не удалось построить местную проекцию");
    }
    LocalProjection::Affine affine{};
    // The steps are signed, so dividing by them gives the slope per degree whichever way the step
    // went: from longitude 30 the second point is at 29 and both differences change sign.
    affine.xx = (x[1] - x[0]) / step_lon;
    affine.yx = (y[1] - y[0]) / step_lon;
    affine.xy = (x[2] - x[0]) / step_lat;
    affine.yy = (y[2] - y[0]) / step_lat;
    affine.offset_x = x[0] - affine.xx * lon - affine.xy * lat;
    affine.offset_y = y[0] - affine.yx * lon - affine.yy * lat;
    return affine;
}

// Inverts the 2x2 part by its determinant, which must not be zero, then carries the forward offset
// through that inverse and negates it, so that the forward offset point returns to 0, 0.
LocalProjection::Affine inverse_of(const LocalProjection::Affine& forward) {
    const double determinant = forward.xx * forward.yy - forward.xy * forward.yx;
    LocalProjection::Affine inverse{};
    inverse.xx = forward.yy / determinant;
    inverse.xy = -forward.xy / determinant;
    inverse.yx = -forward.yx / determinant;
    inverse.yy = forward.xx / determinant;
    inverse.offset_x = -(inverse.xx * forward.offset_x + inverse.xy * forward.offset_y);
    inverse.offset_y = -(inverse.yx * forward.offset_x + inverse.yy * forward.offset_y);
    return inverse;
}

void apply(const LocalProjection::Affine& affine, std::span<double> x, std::span<double> y) {
    for (std::size_t index = 0; index < x.size(); ++index) {
        // Both inputs are copied first, because y needs the old x after x has been overwritten.
        // The loop runs over the length of x, so y must be at least as long.
        const double from_x = x[index];
        const double from_y = y[index];
        x[index] = affine.offset_x + affine.xx * from_x + affine.xy * from_y;
        y[index] = affine.offset_y + affine.yx * from_x + affine.yy * from_y;
    }
}

} // namespace

LocalProjection::LocalProjection(double centre_lon, double centre_lat)
    : centre_lon_(centre_lon), centre_lat_(centre_lat) {
    gdal_support::ensure_registered();
    gdal_support::QuietErrors quiet;
    const OGRSpatialReference wgs84 = gdal_support::wgs84_lon_lat();
    // OSR takes longitudes within ±180; a centre past the antimeridian (longitudes unwrapped across it) is
    // taken there, and the turns it was moved by are given back to the map.
    const double turns = std::round(centre_lon / 360.0);
    // A centre at 190 is one turn out and goes to OSR as -170. Taking 360 degrees' worth of metres
    // off the offsets then makes longitude 190 land where -170 did.
    const double osr_lon = centre_lon - 360.0 * turns;
    const OGRSpatialReference local = local_equirectangular(osr_lon, centre_lat);
    to_metres_ = affine_of(*make_transform(wgs84, local), osr_lon, centre_lat);
    to_metres_.offset_x -= to_metres_.xx * 360.0 * turns;
    to_metres_.offset_y -= to_metres_.yx * 360.0 * turns;
    // Inverted only after the offsets are moved, so that to_degrees gives back longitudes in the
    // caller's unwrapped range, 190 and not -170.
    to_degrees_ = inverse_of(to_metres_);
}

void LocalProjection::to_metres(std::span<double> x, std::span<double> y) const {
    apply(to_metres_, x, y);
}

void LocalProjection::to_degrees(std::span<double> x, std::span<double> y) const {
    apply(to_degrees_, x, y);
}

} // namespace orvenil
