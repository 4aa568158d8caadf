#include "route/core/route_table.h"

#include "gpx/csv_writer.h"
#include "gpx/file_io.h"
#include "gpx/gpx_route_writer.h"
#include "gpx/number_text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace orvenil {

namespace {

constexpr std::size_t csv_flush_threshold = std::size_t{1} << 20;

void number_field(CsvWriter& csv, std::string& scratch, std::optional<double> value) {
    if (!value || std::isnan(*value)) {
        csv.field("");
        return;
    }
    scratch.clear();
    append_float_text(scratch, *value);
    csv.field(scratch);
}

void value_field(CsvWriter& csv, std::string& scratch, const PointRecord& point, PointField field) {
    if (!point.has_field(field)) {
        csv.field("");
        return;
    }
    switch (field) {
    case PointField::name:
        csv.field(point.name);
        break;
    case PointField::lat:
        number_field(csv, scratch, point.lat);
        break;
    case PointField::lon:
        number_field(csv, scratch, point.lon);
        break;
    case PointField::depth:
        number_field(csv, scratch, point.depth);
        break;
    case PointField::temperature:
        number_field(csv, scratch, point.temperature);
        break;
    case PointField::type:
        csv.field(point.type);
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
            if (std::find(columns.begin(), columns.end(), field) == columns.end()) {
                columns.push_back(field);
            }
        }
    }
    return columns;
}

void write_route_csv(std::span<const PointRecord> points, const std::filesystem::path& path) {
    const std::vector<PointField> columns = route_csv_columns(points);
    AtomicFileWriter file(path);
    std::string buffer{utf8_byte_order_mark};
    std::string scratch;
    CsvWriter csv(buffer);

    for (PointField column : columns) {
        csv.field(point_field_name(column));
    }
    csv.end_row();
    for (const PointRecord& point : points) {
        for (PointField column : columns) {
            value_field(csv, scratch, point, column);
        }
        csv.end_row();
        if (buffer.size() >= csv_flush_threshold) {
            file.write(buffer);
            buffer.clear();
        }
    }
    file.write(buffer);
    file.commit();
}

void write_route_gpx(std::span<const PointRecord> points, const std::filesystem::path& path) {
    GPXRouteExporter(std::vector<PointRecord>(points.begin(), points.end()), "MyRoute").export_file(path);
}

} // namespace orvenil
