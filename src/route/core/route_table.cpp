/*
 * Turns a list of route points into a CSV table or a GPX file. For CSV, a first pass over the
 * points collects the fields they carry, and that one column list then drives both the header and
 * each row, so a value stays under its caption even when the points carry different fields. For
 * GPX, a copy of the points goes to the exporter.
 */
#include "route/core/route_table.h"

#include "gpx/csv_table_file.h"
#include "gpx/gpx_route_writer.h"
#include "gpx/number_text.h"

#include <algorithm>
#include <optional>
#include <string>

namespace orvenil {

namespace {

void value_field(CsvTableFile& csv, const PointRecord& point, PointField field) {
    // A field the point lacks still takes its cell; left out, the later values of the row would
    // slip one column to the left.
    if (!point.has_field(field)) {
        csv.field("");
        return;
    }
    switch (field) {
    case PointField::name:
        csv.field(point.name);
        break;
    case PointField::lat:
        csv.number_field(point.lat);
        break;
    case PointField::lon:
        csv.number_field(point.lon);
        break;
    case PointField::depth:
        csv.number_field(point.depth);
        break;
    case PointField::temperature:
        csv.number_field(point.temperature);
        break;
    case PointField::type:
        csv.field(point_kind_text(point.type));
        break;
    case PointField::time:
        csv.field(point.time);
        break;
    }
}

} // namespace

std::vector<PointField> route_csv_columns(std::span<const PointRecord> points) {
    std::vector<PointField> columns;
    for (const PointRecord& point : points) {
        for (PointField field : point.fields()) {
            // Keeps the first appearance: points with name, lat, lon and then name, depth, lat
            // give the columns name, lat, lon, depth.
            if (std::find(columns.begin(), columns.end(), field) == columns.end()) {
                columns.push_back(field);
            }
        }
    }
    return columns;
}

void write_route_csv(std::span<const PointRecord> points, const std::filesystem::path& path) {
    const std::vector<PointField> columns = route_csv_columns(points);
    CsvTableFile csv(path, write_float_text);
    for (PointField column : columns) {
        csv.field(point_field_name(column));
    }
    csv.end_row();
    for (const PointRecord& point : points) {
        for (PointField column : columns) {
            value_field(csv, point, column);
        }
        csv.end_row();
    }
    // Comes last, so an exception while a row is built leaves the function before it.
    csv.commit();
}

void write_route_gpx(std::span<const PointRecord> points, const std::filesystem::path& path) {
    GPXRouteExporter(std::vector<PointRecord>(points.begin(), points.end()), "MyRoute").export_file(path);
}

} // namespace orvenil
