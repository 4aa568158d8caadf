/*
 * Sizes a fixed-pitch text area from its column and line counts, and puts whole_selected_text() on
 * the clipboard instead of the text displayed.
 */
#include "ui/text_area.h"

#include "ui/shortened_lines.h"

#include <QFontDatabase>
#include <QMimeData>

namespace orvenil {

TextArea::TextArea(int columns, int lines, QWidget* parent)
    : QPlainTextEdit(parent), columns_(columns), lines_(lines) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(6);
}

QSize TextArea::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // Frame and document margin count on both sides: a frame of 1 and a margin of 6 add 14 pixels.
    const int margins = 2 * (frameWidth() + int(document()->documentMargin()));
    return {columns_ * metrics.horizontalAdvance(QLatin1Char('0')) + margins,
            lines_ * metrics.lineSpacing() + margins};
}

// The caller owns the returned object.
QMimeData* TextArea::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(whole_selected_text(textCursor()));
    return data;
}

} // namespace orvenil
