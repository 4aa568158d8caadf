#pragma once

#include <QString>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace orvenil {

// Cuts a child's standard output, arriving in chunks of any size, into UTF-8 text lines. A line ends at LF,
// CR LF or a lone CR, and a CR that ends one chunk and an LF that opens the next are one line break. Line
// breaks are cut on the bytes, before decoding, so a character split between chunks stays whole; bytes that
// are no UTF-8 become U+FFFD. A line longer than `longest_line` bytes keeps only its first `longest_line`
// bytes, so output without line breaks cannot exhaust the memory.
class OutputLineSplitter {
public:
    static constexpr std::size_t default_longest_line = std::size_t{16} << 20;

    explicit OutputLineSplitter(std::size_t longest_line = default_longest_line)
        : longest_line_(longest_line) {}

    // Adds the next chunk; the lines it completes are appended to `lines`, without their line breaks.
    void add(std::string_view chunk, std::deque<QString>& lines);
    // At the end of the output: the last line when it had no line break.
    std::optional<QString> finish();

private:
    void keep(std::string_view bytes);
    QString take_line();

    std::size_t longest_line_;
    std::string partial_;
    bool after_carriage_return_ = false;
};

} // namespace orvenil
