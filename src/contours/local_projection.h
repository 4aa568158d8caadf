#pragma once

// The local metric frame of a survey: an equirectangular projection (GDAL's OSR) whose centre is the middle
// of the data, so that distances in it are metres wherever the lake lies, and metres are a linear function of
// degrees (a grid regular in one is regular in the other).

#include <memory>
#include <span>

namespace orvenil {

class LocalProjection {
public:
    // Throws gdal_support::GdalFailure when OSR cannot make the transformation.
    LocalProjection(double centre_lon, double centre_lat);
    ~LocalProjection();
    LocalProjection(LocalProjection&&) noexcept;
    LocalProjection& operator=(LocalProjection&&) noexcept;

    double centre_lon() const { return centre_lon_; }
    double centre_lat() const { return centre_lat_; }

    // In place: longitudes and latitudes become x and y in metres from the centre, and back.
    void to_metres(std::span<double> x, std::span<double> y) const;
    void to_degrees(std::span<double> x, std::span<double> y) const;

private:
    struct Transforms;

    double centre_lon_;
    double centre_lat_;
    std::unique_ptr<Transforms> transforms_;
};

} // namespace orvenil
