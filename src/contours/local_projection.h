#pragma once

// The local metric frame of a survey: an equirectangular projection (GDAL's OSR) whose centre is the middle
// of the data, so that distances in it are metres wherever the lake lies, and metres are a linear function of
// degrees (a grid regular in one is regular in the other).

#include <span>

namespace orvenil {

class LocalProjection {
public:
    // Throws gdal_support::GdalFailure when OSR cannot make the transformation.
    LocalProjection(double centre_lon, double centre_lat);

    double centre_lon() const { return centre_lon_; }
    double centre_lat() const { return centre_lat_; }

    // In place: longitudes and latitudes become x and y in metres from the centre, and back.
    void to_metres(std::span<double> x, std::span<double> y) const;
    void to_degrees(std::span<double> x, std::span<double> y) const;

    // x' = offset_x + xx x + xy y, y' = offset_y + yx x + yy y.
    struct Affine {
        double offset_x, xx, xy;
        double offset_y, yx, yy;
    };

private:
    double centre_lon_;
    double centre_lat_;
    // OSR's projection read off as the linear map it is: a million points cost OSR a third of a second, the
    // map a millisecond.
    Affine to_metres_;
    Affine to_degrees_;
};

} // namespace orvenil
