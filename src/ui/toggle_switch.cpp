/*
 * Paints an on/off switch from the theme colours and leaves clicks, focus and the checked state to
 * QAbstractButton. The size hint and the painting share the track constants, so a change to them
 * moves the drawing and the reserved space together.
 */
#include "ui/toggle_switch.h"

#include "ui/theme.h"

#include <QPainter>

#include <algorithm>

namespace orvenil {
namespace {

constexpr int track_width = 34;
constexpr int track_height = 18;
constexpr int knob_inset = 2;
constexpr int label_gap = 8;

} // namespace

ToggleSwitch::ToggleSwitch(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    // With a font no higher than the track the height is 18 + 4 = 22, which leaves 2 pixels above
    // and below the track for the focus ring, drawn 1.5 outside it.
    return {track_width + label_gap + metrics.horizontalAdvance(text()) + 2,
            std::max(track_height, metrics.height()) + 4};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QRectF track(0.5, (height() - track_height) / 2.0, track_width, track_height);
    QColor track_colour = isChecked() ? theme::primary : theme::border;
    if (!isEnabled()) {
        track_colour = track_colour.darker(160);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(track_colour);
    painter.drawRoundedRect(track, track_height / 2.0, track_height / 2.0);

    // The knob is 18 - 2 * 2 = 14 across. The track spans 0.5 to 34.5, so the knob starts at 2.5
    // when off and at 34.5 - 2 - 14 = 18.5 when on.
    const qreal knob = track_height - 2 * knob_inset;
    const qreal knob_x = isChecked() ? track.right() - knob_inset - knob : track.left() + knob_inset;
    painter.setBrush(isEnabled() ? QColor(Qt::white) : theme::disabled_text);
    painter.drawEllipse(QRectF(knob_x, track.top() + knob_inset, knob, knob));

    painter.setPen(isEnabled() ? theme::text : theme::disabled_text);
    const QRect label = rect().adjusted(track_width + label_gap, 0, 0, 0);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        painter.setPen(QPen(theme::primary, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), track_height / 2.0 + 1.5,
                                track_height / 2.0 + 1.5);
    }
}

} // namespace orvenil
