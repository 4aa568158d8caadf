#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvenil {

// CSV as every table of the program writes it: comma separator, a field quoted only when it holds a comma,
// a double quote, CR or LF (quotes doubled), every row ended by CR LF, and a row of a single empty field
// written as two double quotes. Appends to a caller's buffer, so writers can flush it in chunks. The field
// functions are inline: table writers call them millions of times.
class CsvWriter {
public:
    explicit CsvWriter(std::string& out) : out_(out) {}

    void field(std::string_view text) {
        start_field();
        if (!text.empty()) {
            row_is_empty_ = false;
        }
        if (needs_quotes(text)) {
            append_quoted(text);
        } else {
            out_.append(text);
        }
    }

    // A field known to be non-empty and to need no quotes (no comma, double quote, CR or LF), such as a
    // number.
    void unquoted_field(std::string_view text) {
        start_field();
        row_is_empty_ = false;
        out_.append(text);
    }

    void end_row();

    std::string& buffer() { return out_; }

private:
    static bool needs_quotes(std::string_view text) {
        for (const char c : text) {
            if (c == ',' || c == '"' || c == '\r' || c == '\n') {
                return true;
            }
        }
        return false;
    }

    void start_field() {
        if (fields_in_row_ > 0) {
            out_ += ',';
        }
        ++fields_in_row_;
    }

    void append_quoted(std::string_view text);

    std::string& out_;
    std::size_t fields_in_row_ = 0;
    bool row_is_empty_ = true;
};

inline constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";

} // namespace orvenil
