/*
 * Turns sonar GPX files into one table and the table into a CSV file, and words the reports on
 * both outcomes. Each file is parsed into a block, the blocks are joined by moving them, and the
 * writer walks block by block, point by point. A block's file name becomes a column value only
 * while its rows are being written.
 */
#include "sonar/core/sonar_table.h"

#include "gpx/csv_table_file.h"
#include "gpx/gpx_reader.h"
#include "gpx/number_text.h"
#include "gpx/path_text.h"

#include <stdexcept>
#include <utility>

namespace orvenil {

namespace {

// The column order here must match the order of fields in write_row, since nothing else ties a
// value to its heading.
void write_header(CsvTableFile& csv) {
    for (const char* column :
         {"name", "latitude", "longitude", "depth", "temperature", "type", "source_file"}) {
        csv.field(column);
    }
    csv.end_row();
}

void write_row(CsvTableFile& csv, const PointRecord& point, const std::string& source_file) {
    csv.field(point.name);
    csv.number_field(point.lat);
    csv.number_field(point.lon);
    csv.number_field(point.depth);
    csv.number_field(point.temperature);
    csv.field(point_kind_text(point.type));
    csv.field(source_file);
    csv.end_row();
}

} // namespace

// Summed anew on each call: blocks of 3 and 2 points give 5, a table without blocks gives 0.
std::size_t SonarTable::row_count() const {
    std::size_t rows = 0;
    for (const SonarFileTable& file : files) {
        rows += file.points.size();
    }
    return rows;
}

SonarFileTable parse_sonar_gpx(const std::filesystem::path& filepath) {
    SonarFileTable table{base_name_utf8(filepath), UniversalGPXParser::parse_gpx_file(filepath)};
    if (table.points.empty()) {
        throw std::runtime_error("Не удалось извлечь данные из GPX-файла");
    }
    return table;
}

SonarTable join_sonar_tables(std::vector<SonarFileTable> tables) {
    return SonarTable{std::move(tables)};
}

void write_sonar_csv(const SonarTable& table, const std::filesystem::path& path) {
    CsvTableFile csv(path, write_fixed6_text);
    write_header(csv);
    for (const SonarFileTable& block : table.files) {
        for (const PointRecord& point : block.points) {
            write_row(csv, point, block.source_file);
        }
    }
    // Reached only after the last row; an exception on the way leaves the file uncommitted.
    csv.commit();
}

std::string sonar_success_text(std::size_t rows, std::size_t files) {
    return "Успешно: " + std::to_string(rows) + " точек из " + std::to_string(files) + " файлов";
}

std::string sonar_file_error_text(const std::filesystem::path& path, const std::string& reason) {
    return base_name_utf8(path) + ":\n" + reason;
}

} // namespace orvenil
