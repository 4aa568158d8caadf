#pragma once

#include <QString>

class QTextCursor;
class QTextDocument;

namespace orvenil {

// A text area lays out a line in time that grows with its length (and with its square when the line has no
// place to wrap): a megabyte line would stop the window for seconds. So a line longer than this is shown
// shortened, followed by a note of what is left out...
inline constexpr qsizetype longest_shown_line = 2000;
// ...and of one appended text no more than this is shown in all.
inline constexpr qsizetype longest_shown_text = 100000;

// Appends the text at the end of the document (LF starts a new block), shortening for display what is
// longer than the limits above. The document keeps every left-out part with the block that shows its note,
// so whole_text() and whole_selected_text() give the text exactly as appended.
void append_shortening_long_lines(QTextDocument& document, const QString& text);

// The document's text with every shortened part whole again; blocks are joined by LF.
QString whole_text(const QTextDocument& document);

// The selected text of the cursor's document, a shortened block whole wherever any of it is selected.
QString whole_selected_text(const QTextCursor& selection);

} // namespace orvenil
