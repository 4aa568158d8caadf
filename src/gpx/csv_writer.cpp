#include "gpx/csv_writer.h"

namespace orvenil {

namespace {

// A field is quoted only for these characters; one pass without a library call per character.
bool needs_quotes(std::string_view text) {
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    std::size_t start = 0;
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"', start)) {
        out.append(text.substr(start, quote + 1 - start));
        out += '"';
        start = quote + 1;
    }
    out.append(text.substr(start));
    out += '"';
}

} // namespace

void CsvWriter::field(std::string_view text) {
    if (fields_in_row_ > 0)
        out_ += ',';
    ++fields_in_row_;
    if (!text.empty())
        row_is_empty_ = false;
    if (needs_quotes(text))
        append_quoted(out_, text);
    else
        out_.append(text);
}

std::string& CsvWriter::unquoted_field() {
    if (fields_in_row_ > 0)
        out_ += ',';
    ++fields_in_row_;
    row_is_empty_ = false;
    return out_;
}

void CsvWriter::end_row() {
    // A bare line break would read back as a row without fields.
    if (fields_in_row_ == 1 && row_is_empty_)
        out_ += "\"\"";
    out_ += "\r\n";
    fields_in_row_ = 0;
    row_is_empty_ = true;
}

} // namespace orvenil
