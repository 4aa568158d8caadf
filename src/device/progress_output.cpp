#include "device/progress_output.h"

#include <QRegularExpression>
#include <QStringList>

namespace orvenil {

namespace {

// A tqdm frame with or without a known total. The rate is padded to five places; the surrounding blanks
// are tqdm's padding over a longer previous frame. Everything is anchored, so an error line that merely
// mentions such text stays.
const QRegularExpression& progress_frame_pattern() {
    static const QString count = QStringLiteral(R"(\d+(?:\.\d+)?[kMGTPEZY]?)");
    static const QString time = QStringLiteral(R"(\d+:\d{2}(?::\d{2})?)");
    static const QString rate = QStringLiteral(R"((?:\?|\d+(?:\.\d+)?[kMGTPEZY]?)(?:it/s|s/it))");
    static const QString without_total =
        count + QStringLiteral(R"(it \[)") + time + QStringLiteral(",[ ]+") + rate + QStringLiteral(R"(\])");
    static const QString with_total = QStringLiteral(R"(\d{1,3}%\|[^|\r\n]{0,400}\| )") + count +
                                      QStringLiteral("/") + count + QStringLiteral(R"( \[)") + time +
                                      QStringLiteral(R"(<(?:\?|)") + time + QStringLiteral("),[ ]+") + rate +
                                      QStringLiteral(R"(\])");
    static const QRegularExpression pattern(
        QStringLiteral(R"(\A[ \t]*(?:%1|%2)[ \t]*\z)").arg(without_total, with_total));
    return pattern;
}

// A frame is far shorter than this; longer text is never tried against the pattern.
constexpr qsizetype longest_frame = 1000;

// Appends one line (its text without the line feed) with its ending, less its progress frames.
void append_without_frames(QString& out, QStringView line, QStringView ending) {
    const QList<QStringView> parts = line.split(u'\r');
    QStringList kept;
    bool had_frame = false;
    for (QStringView part : parts) {
        if (is_progress_frame(part)) {
            had_frame = true;
        } else if (!part.trimmed().isEmpty()) {
            kept << part.toString();
        }
    }
    if (!had_frame) {
        out += line;
        out += ending;
    } else if (!kept.isEmpty()) {
        out += kept.join(u'\n');
        out += ending;
    }
}

} // namespace

bool is_progress_frame(QStringView text) {
    if (text.size() > longest_frame) {
        return false;
    }
    return progress_frame_pattern().match(text.toString()).hasMatch();
}

QString remove_progress_frames(const QString& error_text) {
    QString out;
    out.reserve(error_text.size());
    const QStringView text(error_text);
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype line_feed = text.indexOf(u'\n', start);
        const qsizetype end = line_feed < 0 ? text.size() : line_feed;
        const QStringView ending = line_feed < 0 ? QStringView() : text.mid(line_feed, 1);
        append_without_frames(out, text.mid(start, end - start), ending);
        start = end + 1;
    }
    return out;
}

} // namespace orvenil
