#include "device/output_lines.h"

#include "device/converter_runner.h"
#include "gpx/text_decoding.h"

#include <algorithm>

namespace orvenil {
namespace {

QString decode(std::string_view bytes) {
    const auto size = static_cast<qsizetype>(bytes.size());
    if (is_valid_utf8(bytes)) {
        return QString::fromUtf8(bytes.data(), size);
    }
    // One U+FFFD for each cut or bad sequence, as every other output of the converter is decoded.
    return decode_output(QByteArray::fromRawData(bytes.data(), size), "UTF-8");
}

// The first CR or LF (find_first_of looks each byte up in the set, far slower on long output).
std::size_t line_break_at(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' || bytes[i] == '\r') {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

void OutputLineSplitter::add(std::string_view chunk, std::deque<QString>& lines) {
    if (after_carriage_return_ && !chunk.empty()) {
        after_carriage_return_ = false;
        if (chunk.front() == '\n') {
            chunk.remove_prefix(1); // the second half of a CR LF cut between two chunks
        }
    }
    while (!chunk.empty()) {
        const std::size_t end = line_break_at(chunk);
        if (end == std::string_view::npos) {
            keep(chunk);
            return;
        }
        if (partial_.empty()) {
            lines.push_back(decode(chunk.substr(0, std::min(end, longest_line_)))); // the usual, whole line
        } else {
            keep(chunk.substr(0, end));
            lines.push_back(take_line());
        }
        std::size_t next = end + 1;
        if (chunk[end] == '\r') {
            if (next == chunk.size()) {
                after_carriage_return_ = true; // an LF may open the next chunk
            } else if (chunk[next] == '\n') {
                ++next;
            }
        }
        chunk.remove_prefix(next);
    }
}

std::optional<QString> OutputLineSplitter::finish() {
    after_carriage_return_ = false;
    if (partial_.empty()) {
        return std::nullopt;
    }
    return take_line();
}

void OutputLineSplitter::keep(std::string_view bytes) {
    const std::size_t room = longest_line_ - std::min(longest_line_, partial_.size());
    partial_.append(bytes.substr(0, room));
}

QString OutputLineSplitter::take_line() {
    QString line = decode(partial_);
    partial_.clear();
    // A line of megabytes must not keep its buffer for the short lines after it.
    if (partial_.capacity() > (std::size_t{1} << 16)) {
        partial_.shrink_to_fit();
    }
    return line;
}

} // namespace orvenil
