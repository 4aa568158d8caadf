#pragma once

#include "gpx/point_record.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace orvenil {

// The points of one sonar GPX file, in the reader's order, and the file's base name, which is the
// source_file column of each of its rows.
struct SonarFileTable {
    std::string source_file;
    std::vector<PointRecord> points;
};

// The joined table of a run: the files' blocks in the order the files were chosen. The rows are the
// blocks' points one after another; the file name is kept once per block, not per row.
struct SonarTable {
    std::vector<SonarFileTable> files;

    std::size_t row_count() const;
};

// Reads one file with the lenient reader. Throws std::runtime_error("Не удалось извлечь данные из
// GPX-файла") when it holds no point; the reader's FileError and DecodeError pass through.
SonarFileTable parse_sonar_gpx(const std::filesystem::path& filepath);

// The blocks in order, moved, as one table.
SonarTable join_sonar_tables(std::vector<SonarFileTable> tables);

// The CSV file of the table: byte-order mark, the header
// name,latitude,longitude,depth,temperature,type,source_file, six decimals for every number, an empty field
// where a value is missing or not a number. Written whole or not at all; throws FileError.
void write_sonar_csv(const SonarTable& table, const std::filesystem::path& path);

// "Успешно: {rows} точек из {files} файлов".
std::string sonar_success_text(std::size_t rows, std::size_t files);

// The report of a file that failed: its base name, ":", a line feed and the reason.
std::string sonar_file_error_text(const std::filesystem::path& path, const std::string& reason);

} // namespace orvenil
