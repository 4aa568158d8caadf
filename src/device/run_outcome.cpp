/*
 * Turns a finished converter run into a verdict, mainly from its error text. judge_run takes the
 * cases in turn and returns at the first that applies, so their order is part of the rule. With
 * exit status 0 it asks packet_retry_lines whether the text is only about resends; what is left is
 * a failure, for which failure_cause may supply a leading line. Both recognise fixed phrases, and
 * nothing is kept between calls.
 */
#include "device/run_outcome.h"

#include "gpx/unicode_space.h"

#include <QStringList>

#include <initializer_list>

namespace orvenil {

namespace {

bool is_blank(const QString& text) {
    return strip_unicode_space(text.toStdString()).empty();
}

// The first line holding the text, or an empty view.
QStringView line_with(const QString& text, QStringView needle) {
    // The result is a view into text, so the caller's string must outlive it.
    const qsizetype at = text.indexOf(needle);
    if (at < 0) {
        return {};
    }
    // With no line feed before the match, lastIndexOf gives -1 and the line starts at 0. In
    // "a\nbc" the needle "c" is at 3: start is 2, end falls back to the size 4, and the view is
    // "bc".
    const qsizetype start = text.lastIndexOf(u'\n', at) + 1;
    qsizetype end = text.indexOf(u'\n', at);
    if (end < 0) {
        end = text.size();
    }
    return QStringView(text).mid(start, end - start);
}

// pyserial's words for a port it cannot open, on POSIX ("[Errno 2] No such file or directory") and on
// Windows ("FileNotFoundError(2, ...)", "PermissionError(13, ...)").
QString open_failure_cause(QStringView line, const QString& port) {
    const auto names = [line](std::initializer_list<const char16_t*> marks) {
        for (const char16_t* mark : marks) {
            if (line.contains(QStringView(mark))) {
                return true;
            }
        }
        return false;
    };
    // The closing bracket matters: "[Errno 2]" does not match "[Errno 22]".
    if (names({u"[Errno 2]", u"FileNotFoundError("})) {
        return QStringLiteral("Порт «%1» не найден: проверьте, что прибор подключён и выбран его порт.")
            .arg(port);
    }
    if (names({u"[Errno 13]", u"[Errno 16]", u"PermissionError(", u"exclusively lock"})) {
        return QStringLiteral("Порт «%1» занят другой программой или доступ к нему запрещён.").arg(port);
    }
    return QStringLiteral("Не удалось открыть порт «%1».").arg(port);
}

bool starts_with_usage(const QString& text) {
    return QStringView(text).trimmed().startsWith(u"usage:");
}

bool is_packet_retry(QStringView line) {
    QStringView text = line.trimmed();
    // Takes off one pair of equal quotes. The size test keeps front() and back() off an empty view
    // and a lone quote from counting as both ends.
    if (text.size() >= 2 && (text.front() == u'\'' || text.front() == u'"') && text.back() == text.front()) {
        text = text.mid(1, text.size() - 2);
    }
    return text == u"Packet was not received correctly";
}

} // namespace

QString failure_cause(const QString& error_text, const QString& port) {
    // The first letter is left out so that "Could" and "could" both match.
    QStringView port_line = line_with(error_text, u"ould not open port");
    if (port_line.isEmpty()) {
        port_line = line_with(error_text, u"ould not exclusively lock port");
    }
    if (!port_line.isEmpty()) {
        return open_failure_cause(port_line, port);
    }
    if (starts_with_usage(error_text)) {
        return QStringLiteral(
            "pygarmin не принял команду: эта версия pygarmin не поддерживает её аргументы.");
    }
    if (error_text.contains(u"Maximum retries exceeded")) {
        return QStringLiteral(
                   "Прибор не отвечает на порту «%1»: проверьте, что он включён и кабель подключён.")
            .arg(port);
    }
    return {};
}

QString packet_retry_lines(const QString& error_text) {
    QStringList retries;
    for (QStringView line : QStringView(error_text).split(u'\n')) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        if (!is_packet_retry(line)) {
            // One other line voids the whole result, so an error among resends is not reduced to a
            // warning.
            return {};
        }
        retries << line.trimmed().toString();
    }
    return retries.join(u'\n');
}

RunOutcome judge_run(const ConverterResult& result, const char* error_encoding, BlankErrorText blank) {
    RunOutcome outcome;
    if (result.abandoned) {
        outcome.abandoned = true;
        return outcome;
    }
    if (!result.started) {
        outcome.failure = result.failure;
        return outcome;
    }
    const QString error = result.error_text(error_encoding);
    if (!result.failure.isEmpty()) {
        outcome.failure = result.failure;
        if (!is_blank(error)) {
            outcome.failure += u'\n' + error;
        }
        return outcome;
    }
    // The exit status plays no part here. A text of "\n" alone passes with succeeds; with fails it
    // goes on, matches no cause and becomes the failure text itself.
    if (error.isEmpty() || (blank == BlankErrorText::succeeds && is_blank(error))) {
        outcome.succeeded = true;
        return outcome;
    }
    // Resends are excused only with status 0; with another status the same lines go on to the
    // failure below.
    if (result.exit_code == 0) {
        const QString retries = packet_retry_lines(error);
        if (!retries.isEmpty()) {
            outcome.succeeded = true;
            outcome.retry_note =
                QStringLiteral("Предупреждение pygarmin (пакет передан повторно): ") + retries;
            return outcome;
        }
    }
    const QString cause = failure_cause(error, result.port);
    outcome.failure = cause.isEmpty() ? error : cause + u'\n' + error;
    return outcome;
}

} // namespace orvenil
