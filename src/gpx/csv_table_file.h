#pragma once

#include "gpx/csv_writer.h"
#include "gpx/file_io.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvenil {

// A CSV table of points written to a file whole or not at all: UTF-8 with a byte-order mark, rows gathered in
// a buffer of about a megabyte between writes, so that a table of millions of rows allocates nothing per
// row. Nothing reaches the target before commit().
class CsvTableFile {
public:
    // How a number becomes text: float_text or "%.6f" (write_float_text, write_fixed6_text).
    using NumberFormat = char* (*)(char* out, double value);

    CsvTableFile(const std::filesystem::path& path, NumberFormat number_format); // throws FileError

    void field(std::string_view text) { csv_.field(text); }
    // An empty field for no value and for not-a-number, which tables treat alike.
    void number_field(std::optional<double> value);
    void end_row();
    void commit(); // throws FileError

private:
    AtomicFileWriter file_;
    NumberFormat number_format_;
    std::string buffer_;
    CsvWriter csv_{buffer_};
};

} // namespace orvenil
