#include "sonar/core/sonar_table.h"

#include "gpx/csv_writer.h"
#include "gpx/file_io.h"
#include "gpx/gpx_reader.h"
#include "gpx/number_text.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <utility>

namespace orvenil {

namespace {

// Large enough that a table of millions of rows goes out in few writes, small enough not to matter
// beside the table itself.
constexpr std::size_t csv_flush_threshold = std::size_t{1} << 20;

// Scratch text for numbers, reused across rows so the hot loop allocates nothing.
void number_field(CsvWriter& csv, std::string& scratch, std::optional<double> value) {
    if (!value || std::isnan(*value)) {
        csv.field("");
        return;
    }
    scratch.clear();
    append_fixed6_text(scratch, *value);
    csv.field(scratch);
}

void write_header(CsvWriter& csv) {
    for (const char* column :
         {"name", "latitude", "longitude", "depth", "temperature", "type", "source_file"}) {
        csv.field(column);
    }
    csv.end_row();
}

void write_row(CsvWriter& csv, std::string& scratch, const PointRecord& point,
               const std::string& source_file) {
    csv.field(point.name);
    number_field(csv, scratch, point.lat);
    number_field(csv, scratch, point.lon);
    number_field(csv, scratch, point.depth);
    number_field(csv, scratch, point.temperature);
    csv.field(point.type);
    csv.field(source_file);
    csv.end_row();
}

} // namespace

std::size_t SonarTable::row_count() const {
    std::size_t rows = 0;
    for (const SonarFileTable& file : files) {
        rows += file.points.size();
    }
    return rows;
}

std::string base_name_utf8(const std::filesystem::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(reinterpret_cast<const char*>(name.data()), name.size());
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
    AtomicFileWriter file(path);
    std::string buffer;
    buffer.reserve(csv_flush_threshold + 4096);
    std::string scratch;
    CsvWriter csv(buffer);

    buffer += utf8_byte_order_mark;
    write_header(csv);
    for (const SonarFileTable& block : table.files) {
        for (const PointRecord& point : block.points) {
            write_row(csv, scratch, point, block.source_file);
            if (buffer.size() >= csv_flush_threshold) {
                file.write(buffer);
                buffer.clear();
            }
        }
    }
    file.write(buffer);
    file.commit();
}

std::string sonar_success_text(std::size_t rows, std::size_t files) {
    return "Успешно: " + std::to_string(rows) + " точек из " + std::to_string(files) + " файлов";
}

std::string sonar_file_error_text(const std::filesystem::path& path, const std::string& reason) {
    return base_name_utf8(path) + ":\n" + reason;
}

} // namespace orvenil
