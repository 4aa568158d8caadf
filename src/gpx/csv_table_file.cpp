/*
 * Gathers CSV rows in memory and passes them on in chunks to an atomic file writer; rows ended
 * after the last flush reach it only through commit().
 */
#include "gpx/csv_table_file.h"

#include "gpx/number_text.h"

#include <algorithm>
#include <cmath>

namespace orvenil {

namespace {

constexpr std::size_t flush_threshold = std::size_t{1} << 20;

} // namespace

CsvTableFile::CsvTableFile(const std::filesystem::path& path, NumberFormat number_format)
    : file_(path), number_format_(number_format) {
    // Spare room past the threshold lets the row that crosses it usually fit without reallocation.
    buffer_.reserve(flush_threshold + 4096);
    buffer_ += utf8_byte_order_mark;
}

void CsvTableFile::number_field(std::optional<double> value) {
    if (!value || std::isnan(*value)) {
        csv_.field("");
        return;
    }
    // Room for the longer of the two formats; the formatter returns the end of its text, which
    // gives the length.
    char text[std::max(float_text_room, fixed6_text_room)];
    csv_.unquoted_field(
        std::string_view(text, static_cast<std::size_t>(number_format_(text, *value) - text)));
}

void CsvTableFile::end_row() {
    csv_.end_row();
    if (buffer_.size() >= flush_threshold) {
        file_.write(buffer_);
        buffer_.clear();
    }
}

void CsvTableFile::commit() {
    file_.write(buffer_);
    buffer_.clear();
    file_.commit();
}

} // namespace orvenil
