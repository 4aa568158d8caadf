/*
 * Encodes the isobaths with a GDAL vector driver in memory and then writes the finished bytes to
 * disk. write_isobaths checks the lines and the extension, plan_of turns the format into driver
 * settings, and encoded builds the layer feature by feature. The target path is touched only after
 * the encoding has succeeded, and GDAL's failures on the way come out as IsobathExportError.
 */
#include "contours/isobath_export.h"

#include "contours/contour_messages.h"
#include "contours/gdal_handles.h"
#include "contours/gdal_support.h"
#include "contours/wgs84_reference.h"
#include "gpx/file_io.h"
#include "gpx/longitude_unwrap.h"
#include "gpx/xml_text.h"

#include <cpl_vsi.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

namespace orvenil {

namespace {

// GDAL writes into a file in its own memory; the bytes then go to disk whole or not at all.
class MemoryFile {
public:
    // GDAL's memory files share one namespace in the process, so each gets its own number; the
    // counter is atomic for exports running on several threads.
    explicit MemoryFile(const char* extension) {
        static std::atomic<unsigned long long> counter{0};
        path_ = "/vsimem/orvenil_isobaths_" + std::to_string(counter.fetch_add(1)) + extension;
    }
    // A memory file lives until it is unlinked, so this frees it also when the encoding throws. A
    // copy of the object would unlink the same path twice.
    ~MemoryFile() { VSIUnlink(path_.c_str()); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const char* path() const { return path_.c_str(); }
    std::string bytes() const {
        vsi_l_offset length = 0;
        // FALSE leaves the buffer with GDAL, which frees it at the unlink; the bytes are therefore
        // copied out.
        const GByte* data = VSIGetMemFileBuffer(path_.c_str(), &length, FALSE);
        if (data == nullptr) {
            throw IsobathExportError("GDAL не записал файл изобат");
        }
        return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(length));
    }

private:
    std::string path_;
};

// What differs between the formats. The geometry also serves as the mark of GPX: the code below
// takes multi-lines to mean a layer without added fields.
struct FormatPlan {
    const char* driver;
    const char* extension;
    const char* layer;
    OGRwkbGeometryType geometry;
    std::vector<const char*> layer_options;
};

FormatPlan plan_of(IsobathFormat format) {
    switch (format) {
    case IsobathFormat::gpx:
        // A layer of multi-line geometry is the GPX driver's track layer: each feature one <trk>.
        return {"GPX", ".gpx", "tracks", wkbMultiLineString, {}};
    case IsobathFormat::kml:
        return {"KML", ".kml", "Изобаты", wkbLineString, {}};
    case IsobathFormat::geojson:
        return {"GeoJSON", ".geojson", "isobaths", wkbLineString, {"RFC7946=YES"}};
    }
    return {};
}

void add_field(OGRLayer& layer, const char* name, OGRFieldType type) {
    OGRFieldDefn field(name, type);
    // A field the layer already has under exactly this name is left as it is.
    if (layer.FindFieldIndex(name, TRUE) < 0 && layer.CreateField(&field) != OGRERR_NONE) {
        gdal_support::QuietErrors::throw_last("GDAL: не удалось создать поле изобат");
    }
}

// Longitudes within -180 to 180, as every reader expects them: a line over the antimeridian runs on past
// ±180 in the map.
OGRLineString line_string_of(const Isobath& line) {
    OGRLineString string;
    string.setNumPoints(static_cast<int>(line.points.size()));
    for (std::size_t index = 0; index < line.points.size(); ++index) {
        // GeoJSON and the others get 180.1 as -179.9.
        string.setPoint(static_cast<int>(index), wrapped_longitude(line.points[index].lon),
                        line.points[index].lat);
    }
    return string;
}

void write_feature(OGRLayer& layer, const Isobath& line, const FormatPlan& plan) {
    OGRFeature feature(layer.GetLayerDefn());
    // GDAL copies text into the GPX and KML as it is: what XML does not allow is replaced first.
    const std::string label = xml_safe_text(isobath_label(line.depth_m));
    // The GPX track and the KML placemark (whose driver matches its name field in any letter case) both take
    // their name from "name".
    feature.SetField("name", label.c_str());
    // The GPX layer is given no depth field, so there the depth is told by the name alone.
    if (plan.geometry != wkbMultiLineString) {
        feature.SetField("depth", line.depth_m);
    }
    OGRLineString string = line_string_of(line);
    if (plan.geometry == wkbMultiLineString) {
        OGRMultiLineString tracks;
        // addGeometry and SetGeometry both copy, so the local geometries may go when the function
        // ends.
        tracks.addGeometry(&string);
        feature.SetGeometry(&tracks);
    } else {
        feature.SetGeometry(&string);
    }
    if (layer.CreateFeature(&feature) != OGRERR_NONE) {
        gdal_support::QuietErrors::throw_last("GDAL: не удалось записать изобату");
    }
}

std::string encoded(const std::vector<Isobath>& lines, const FormatPlan& plan) {
    gdal_support::QuietErrors quiet;
    const MemoryFile file(plan.extension);
    {
        // Declared after the memory file, so the dataset is closed before the file is unlinked,
        // also when something throws. The zero sizes and bands are those of a dataset with vector
        // layers only.
        const auto dataset = gdal_support::create_dataset(plan.driver, file.path(), 0, 0, 0, GDT_Unknown);
        OGRSpatialReference wgs84 = gdal_support::wgs84_lon_lat();
        std::vector<const char*> options = plan.layer_options;
        // GDAL reads option lists up to a null pointer.
        options.push_back(nullptr);
        OGRLayer* layer =
            dataset->CreateLayer(plan.layer, &wgs84, plan.geometry, const_cast<char**>(options.data()));
        if (layer == nullptr) {
            gdal_support::QuietErrors::throw_last("GDAL: не удалось создать слой изобат");
        }
        // The fields must exist before the first feature, which takes its definition from the
        // layer.
        if (plan.geometry != wkbMultiLineString) {
            add_field(*layer, "name", OFTString);
            add_field(*layer, "depth", OFTReal);
        }
        for (const Isobath& line : lines) {
            write_feature(*layer, line, plan);
        }
    } // closing the dataset finishes the file
    // Closing reports nothing through the handle, so a failure in it shows only as GDAL's last
    // error. Warnings pass.
    if (CPLGetLastErrorType() >= CE_Failure) {
        gdal_support::QuietErrors::throw_last("GDAL: не удалось дописать файл изобат");
    }
    return file.bytes();
}

std::string lower_case_extension(const std::filesystem::path& path) {
    // Taken as UTF-8, since a narrow string in the system's code page may be unable to hold the
    // name on Windows.
    const std::u8string extension = path.extension().u8string();
    std::string text(extension.begin(), extension.end());
    // tolower is undefined for negative values, which bytes beyond ASCII can be as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

} // namespace

std::optional<IsobathFormat> isobath_format_for(const std::filesystem::path& path) {
    // Only the part from the last dot counts: "lake.kml.zip" has no format here.
    const std::string extension = lower_case_extension(path);
    if (extension == ".gpx") {
        return IsobathFormat::gpx;
    }
    if (extension == ".kml") {
        return IsobathFormat::kml;
    }
    if (extension == ".geojson") {
        return IsobathFormat::geojson;
    }
    return std::nullopt;
}

void write_isobaths(const std::vector<Isobath>& lines, const std::filesystem::path& path) {
    if (lines.empty()) {
        throw IsobathExportError(no_isobaths_text());
    }
    const std::optional<IsobathFormat> format = isobath_format_for(path);
    if (!format) {
        throw IsobathExportError(
            "Неизвестный формат файла изобат: нужно расширение .gpx, .kml или .geojson.");
    }
    std::string bytes;
    try {
        // Only GdalFailure needs turning; the IsobathExportError thrown by MemoryFile::bytes
        // passes through as it is.
        bytes = encoded(lines, plan_of(*format));
    } catch (const gdal_support::GdalFailure& failure) {
        throw IsobathExportError(failure.what());
    }
    write_file_atomically(path, bytes);
}

} // namespace orvenil
