#pragma once

#include <QString>

namespace orvenil {

// The text of a GPX file with each decimal comma in a number written as a point, so that the converter reads
// the numbers: every comma inside the values of `lat` and `lon` attributes, and the one comma of a numeric
// element's text that is just a number (`<ele>12,5</ele>`, `<gpxx:Depth> 3,25 </gpxx:Depth>`). Names,
// comments, descriptions, symbols and everything else keep their commas; the rest of the text is unchanged.
QString fix_decimal_separator(const QString& text);

} // namespace orvenil
