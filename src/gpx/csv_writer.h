#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvenil {

// CSV as every table of the program writes it: comma separator, a field quoted only when it holds a comma,
// a double quote, CR or LF (quotes doubled), every row ended by CR LF, and a row of a single empty field
// written as two double quotes. Appends to a caller's buffer, so writers can flush it in chunks.
class CsvWriter {
public:
    explicit CsvWriter(std::string& out) : out_(out) {}

    void field(std::string_view text);
    // Starts a field that the caller appends to the returned buffer: a text known to be non-empty and to need
    // no quotes (no comma, double quote, CR or LF), such as a number.
    std::string& unquoted_field();
    void end_row();

    std::string& buffer() { return out_; }

private:
    std::string& out_;
    std::size_t fields_in_row_ = 0;
    bool row_is_empty_ = true;
};

inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

} // namespace orvenil
