#pragma once

#include "contours/isobaths.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvenil {

// An export that could not be made: no lines, a file name of no known kind, or the library's own failure.
// The text is Russian, ready to show.
class IsobathExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class IsobathFormat { gpx, kml, geojson };

// The format named by the file's extension (.gpx, .kml, .geojson, any letter case), or nothing.
std::optional<IsobathFormat> isobath_format_for(const std::filesystem::path& path);

// Writes the lines in WGS 84 degrees through GDAL's own drivers: GPX (each line a track named by its label,
// "3 м"), KML (a placemark named so) or GeoJSON (a feature with "name" and "depth"), chosen by the extension.
// Written whole or not at all. Throws IsobathExportError (nothing to write, unknown extension, the driver
// failed) or FileError (the file could not be written); in both cases the target is untouched.
void write_isobaths(const std::vector<Isobath>& lines, const std::filesystem::path& path);

} // namespace orvenil
