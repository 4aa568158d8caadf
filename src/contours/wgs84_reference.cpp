/*
 * Builds a new reference on each call and fixes its axis order before returning it.
 */
#include "contours/wgs84_reference.h"

namespace orvenil::gdal_support {

OGRSpatialReference wgs84_lon_lat() {
    OGRSpatialReference wgs84;
    wgs84.SetWellKnownGeogCS("WGS84");
    wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return wgs84;
}

} // namespace orvenil::gdal_support
