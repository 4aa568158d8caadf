#pragma once

// The one geographic reference of this library's points and exports, for OSR and OGR (GDAL's types: only the
// library's own sources include this).

#include <ogr_spatialref.h>

namespace orvenil::gdal_support {

// WGS 84 with longitude first, as the points and every export keep it (GDAL 3 would otherwise put latitude
// first).
OGRSpatialReference wgs84_lon_lat();

} // namespace orvenil::gdal_support
