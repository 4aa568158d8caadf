#include "ui/shortened_lines.h"

#include <QTextBlock>
#include <QTextBlockUserData>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace orvenil {

namespace {

// The whole text of a block that shows less of it, as long as the block still shows what was put there.
class ShortenedBlock : public QTextBlockUserData {
public:
    ShortenedBlock(QString shown, QString whole) : shown_(std::move(shown)), whole_(std::move(whole)) {}

    // The block's whole text, or nothing when the block was edited since.
    const QString* whole_of(const QTextBlock& block) const {
        return block.text() == shown_ ? &whole_ : nullptr;
    }

private:
    QString shown_;
    QString whole_;
};

QString left_out_note(qsizetype characters) {
    return QStringLiteral(" … [не показано символов: %1]").arg(characters);
}

const QString* whole_of(const QTextBlock& block) {
    const auto* shortened = dynamic_cast<const ShortenedBlock*>(block.userData());
    return shortened != nullptr ? shortened->whole_of(block) : nullptr;
}

QString block_text(const QTextBlock& block) {
    const QString* whole = whole_of(block);
    return whole != nullptr ? *whole : block.text();
}

// Shows the start of the block's new text and keeps the whole block with it.
void insert_shortened(QTextCursor& cursor, const QString& block_before, QStringView text, qsizetype shown) {
    cursor.insertText(text.left(shown).toString() + left_out_note(text.size() - shown));
    cursor.block().setUserData(new ShortenedBlock(cursor.block().text(), block_before + text.toString()));
}

// Where a text area starts a new block when text is inserted (CR LF counts once).
bool is_block_break(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
}

// The length of the block break at `at`; 0 when there is none.
qsizetype break_length(const QString& text, qsizetype at) {
    if (at >= text.size() || !is_block_break(text[at])) {
        return 0;
    }
    return text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
}

// The length of the block break that ends the text; 0 when it ends otherwise.
qsizetype final_break_length(const QString& text) {
    if (text.endsWith(QStringLiteral("\r\n"))) {
        return 2;
    }
    return !text.isEmpty() && is_block_break(text.back()) ? 1 : 0;
}

} // namespace

void append_shortening_long_lines(QTextDocument& document, const QString& text) {
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    qsizetype shown_in_all = 0; // line breaks count one each
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && break_length(text, end) == 0) {
            ++end;
        }
        const qsizetype ending = break_length(text, end);
        const QString block_before = cursor.block().text();
        const QStringView line = QStringView(text).mid(start, end - start);
        const qsizetype shown = std::min(line.size(), longest_shown_line);
        const qsizetype room = std::max<qsizetype>(0, longest_shown_text - shown_in_all);
        if (shown > room) {
            // The text's share is used up: this block shows what room is left and keeps all the rest; a
            // final line break still ends it.
            const qsizetype rest_end = text.size() - final_break_length(text);
            insert_shortened(cursor, block_before, QStringView(text).mid(start, rest_end - start), room);
            if (rest_end < text.size()) {
                cursor.insertBlock();
            }
            break;
        }
        if (shown < line.size()) {
            insert_shortened(cursor, block_before, line, shown);
        } else {
            cursor.insertText(line.toString());
        }
        shown_in_all += shown;
        if (ending > 0) {
            cursor.insertBlock();
            ++shown_in_all;
        }
        start = end + ending;
    }
    cursor.endEditBlock();
}

QString whole_text(const QTextDocument& document) {
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin()) {
            text += u'\n';
        }
        text += block_text(block);
    }
    return text;
}

QString whole_selected_text(const QTextCursor& selection) {
    const QTextDocument* document = selection.document();
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    QString text;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int block_start = block.position();
        const int block_end = block_start + block.length() - 1; // before the block separator
        if (block_start > from) {
            text += u'\n';
        }
        const int first = std::max(from, block_start);
        const int last = std::min(to, block_end);
        const QString* whole = whole_of(block);
        if (whole != nullptr && last > first) {
            text += *whole;
        } else {
            text += block.text().mid(first - block_start, std::max(0, last - first));
        }
    }
    return text;
}

} // namespace orvenil
