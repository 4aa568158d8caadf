#include "device/waypoint_normalisation.h"

#include <QRegularExpression>
#include <QSet>

namespace orvenil {

namespace {

// Local names (any prefix, any case) of the GPX and Garmin extension elements whose text is a number.
bool is_numeric_element(const QString& qualified_name) {
    static const QSet<QString> names = {
        QStringLiteral("ele"),    QStringLiteral("depth"),       QStringLiteral("temperature"),
        QStringLiteral("wtemp"),  QStringLiteral("atemp"),       QStringLiteral("proximity"),
        QStringLiteral("magvar"), QStringLiteral("geoidheight"), QStringLiteral("hdop"),
        QStringLiteral("vdop"),   QStringLiteral("pdop"),        QStringLiteral("ageofdgpsdata"),
        QStringLiteral("speed"),  QStringLiteral("course"),      QStringLiteral("bearing"),
    };
    const qsizetype colon = qualified_name.indexOf(u':');
    return names.contains(qualified_name.mid(colon + 1).toLower());
}

// Replaces every match of the pattern by the callback's text; the text between matches is kept.
template <typename Rewrite>
QString rewrite_matches(const QString& text, const QRegularExpression& pattern, Rewrite rewrite) {
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        out += QStringView(text).mid(copied, match.capturedStart() - copied);
        out += rewrite(match);
        copied = match.capturedEnd();
    }
    out += QStringView(text).mid(copied);
    return out;
}

// Commas inside the lat and lon values of one start tag.
QString fix_coordinate_attributes(const QString& tag) {
    static const QRegularExpression attribute(
        QStringLiteral(R"((?<=\s)(?:lat|lon)\s*=\s*(?:"[^"]*"|'[^']*'))"));
    return rewrite_matches(tag, attribute, [](const QRegularExpressionMatch& match) {
        return match.captured().replace(u',', u'.');
    });
}

QString fix_start_tags(const QString& text) {
    static const QRegularExpression start_tag(QStringLiteral(R"(<[A-Za-z_][^<>]*>)"));
    return rewrite_matches(text, start_tag, [](const QRegularExpressionMatch& match) {
        return fix_coordinate_attributes(match.captured());
    });
}

QString fix_numeric_elements(const QString& text) {
    // <name attributes> blanks digits,digits blanks </name>
    static const QRegularExpression element(QStringLiteral(
        R"((<([A-Za-z_][\w.-]*(?::[A-Za-z_][\w.-]*)?)(?:\s[^<>]*)?>\s*[-+]?\d+),(\d+\s*</\2\s*>))"));
    return rewrite_matches(text, element, [](const QRegularExpressionMatch& match) {
        if (!is_numeric_element(match.captured(2))) {
            return match.captured();
        }
        return match.captured(1) + u'.' + match.captured(3);
    });
}

} // namespace

QString fix_decimal_separator(const QString& text) {
    return fix_numeric_elements(fix_start_tags(text));
}

} // namespace orvenil
