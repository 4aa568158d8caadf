#include "contours/local_projection.h"

#include "contours/gdal_support.h"

#include <ogr_spatialref.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace orvenil {

namespace {

struct TransformDeleter {
    void operator()(OGRCoordinateTransformation* transform) const {
        OGRCoordinateTransformation::DestroyCT(transform);
    }
};
using TransformHandle = std::unique_ptr<OGRCoordinateTransformation, TransformDeleter>;

OGRSpatialReference wgs84_lon_lat() {
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    // Longitude first, as the points and every export keep it (GDAL 3 would otherwise put latitude first).
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return wgs84;
}

OGRSpatialReference local_equirectangular(double centre_lon, double centre_lat) {
    OGRSpatialReference local;
    local.SetProjCS("Orvenil local frame");
    local.SetWellKnownGeogCS("WGS84");
    local.SetEquirectangular2(centre_lat, centre_lon, centre_lat, 0.0, 0.0);
    local.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return local;
}

TransformHandle make_transform(const OGRSpatialReference& from, const OGRSpatialReference& to) {
    TransformHandle transform(OGRCreateCoordinateTransformation(&from, &to));
    if (!transform) {
        gdal_support::QuietErrors::throw_last("OSR: не удалось построить местную проекцию");
    }
    return transform;
}

void transform_in_place(OGRCoordinateTransformation& transform, std::span<double> x, std::span<double> y) {
    // OSR takes an int count: go in slices so that any size works.
    constexpr std::size_t slice = 1 << 20;
    for (std::size_t start = 0; start < x.size(); start += slice) {
        const std::size_t count = std::min(slice, x.size() - start);
        transform.Transform(static_cast<int>(count), x.data() + start, y.data() + start, nullptr);
    }
}

} // namespace

struct LocalProjection::Transforms {
    TransformHandle to_metres;
    TransformHandle to_degrees;
};

LocalProjection::LocalProjection(double centre_lon, double centre_lat)
    : centre_lon_(centre_lon), centre_lat_(centre_lat) {
    gdal_support::ensure_registered();
    gdal_support::QuietErrors quiet;
    const OGRSpatialReference wgs84 = wgs84_lon_lat();
    const OGRSpatialReference local = local_equirectangular(centre_lon, centre_lat);
    transforms_ =
        std::make_unique<Transforms>(Transforms{make_transform(wgs84, local), make_transform(local, wgs84)});
}

LocalProjection::~LocalProjection() = default;
LocalProjection::LocalProjection(LocalProjection&&) noexcept = default;
LocalProjection& LocalProjection::operator=(LocalProjection&&) noexcept = default;

void LocalProjection::to_metres(std::span<double> x, std::span<double> y) const {
    transform_in_place(*transforms_->to_metres, x, y);
}

void LocalProjection::to_degrees(std::span<double> x, std::span<double> y) const {
    transform_in_place(*transforms_->to_degrees, x, y);
}

} // namespace orvenil
