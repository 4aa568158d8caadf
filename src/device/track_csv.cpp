/*
 * Cuts the converter's output into lines and writes each as a one-field CSV row below a fixed
 * header, so split_output_lines alone decides the number of rows.
 */
#include "device/track_csv.h"

#include "gpx/csv_writer.h"

namespace orvenil {

namespace {

bool is_line_boundary(char16_t c) {
    switch (c) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case u'\x1c':
    case u'\x1d':
    case u'\x1e':
    case u'\x85':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

} // namespace

QStringList split_output_lines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!is_line_boundary(c))
            continue;
        lines << text.mid(start, i - start);
        // CR LF is one break: in "a\r\nb" the CR at 1 ends "a", i skips to 2 and start becomes 3.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // After a final break start equals the size, so no empty line follows; blank lines in between
    // are kept.
    if (start < text.size())
        lines << text.mid(start);
    return lines;
}

std::string track_csv(const QString& output) {
    std::string csv;
    CsvWriter writer(csv);
    writer.field("raw_line");
    writer.end_row();
    for (const QString& line : split_output_lines(output)) {
        writer.field(line.toStdString());
        writer.end_row();
    }
    return csv;
}

} // namespace orvenil
