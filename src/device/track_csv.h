#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace orvenil {

// The text split at every line boundary: LF, CR, CR LF, VT, FF, U+001C, U+001D, U+001E, U+0085, U+2028 and
// U+2029. A final line break adds no empty line; an empty text has no lines.
QStringList split_output_lines(const QString& text);

// The track download's CSV table of the converter's output: the header `raw_line`, then one row of one field
// per output line, in UTF-8 without byte-order mark.
std::string track_csv(const QString& output);

} // namespace orvenil
