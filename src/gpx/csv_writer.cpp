#include "gpx/csv_writer.h"

namespace orvenil {

void CsvWriter::append_quoted(std::string_view text) {
    out_ += '"';
    std::size_t start = 0;
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"', start)) {
        out_.append(text.substr(start, quote + 1 - start));
        out_ += '"';
        start = quote + 1;
    }
    out_.append(text.substr(start));
    out_ += '"';
}

void CsvWriter::end_row() {
    // A bare line break would read back as a row without fields.
    if (fields_in_row_ == 1 && row_is_empty_) {
        out_ += "\"\"";
    }
    out_ += "\r\n";
    fields_in_row_ = 0;
    row_is_empty_ = true;
}

} // namespace orvenil
