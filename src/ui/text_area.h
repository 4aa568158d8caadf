#pragma once

#include <QPlainTextEdit>

namespace orvenil {

// A plain, editable text area in the fixed-pitch font that asks for room for a given number of characters and
// lines, and shows no scroll bars: the program appends to it and scrolls it itself.
class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    TextArea(int columns, int lines, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    // Copying and dragging take shortened lines whole (see shortened_lines.h).
    QMimeData* createMimeDataFromSelection() const override;

private:
    int columns_;
    int lines_;
};

} // namespace orvenil
