/*
 * Paints a progress bar in layers: track, clipped fill with stripes, border, then text. The filled
 * share is worked out afresh from the bar's range and value on each paint, so no state is kept
 * between paints.
 */
#include "ui/striped_progress_bar.h"

#include "ui/theme.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvenil {
namespace {

constexpr qreal stripe_width = 10.0;

// The filled share, 0 before the first step (a reset bar holds minimum() - 1).
qreal filled_fraction(const QProgressBar& bar) {
    // Widened to qreal before subtracting, so a range spanning nearly all of int cannot overflow.
    // With a range of 0 to 200, value 50 gives 0.25.
    const qreal span = qreal(bar.maximum()) - bar.minimum();
    if (span <= 0 || bar.value() < bar.minimum()) {
        return 0.0;
    }
    return std::min(1.0, (qreal(bar.value()) - bar.minimum()) / span);
}

void paint_stripes(QPainter& painter, const QRectF& area) {
    painter.setBrush(theme::success.lighter(125));
    const qreal h = area.height();
    // Each stripe leans right by the full height, so the first starts that far left of the area to
    // cover its top left corner. With left 0.5 and height 17, x starts at -16.5, its top edge runs
    // from 0.5 to 10.5, and the next stripe starts at 3.5.
    for (qreal x = area.left() - h; x < area.right(); x += 2 * stripe_width) {
        const QPointF corners[] = {{x, area.bottom()},
                                   {x + stripe_width, area.bottom()},
                                   {x + stripe_width + h, area.top()},
                                   {x + h, area.top()}};
        painter.drawPolygon(corners, 4);
    }
}

} // namespace

StripedProgressBar::StripedProgressBar(QWidget* parent) : QProgressBar(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize StripedProgressBar::sizeHint() const {
    return {200, std::max(18, fontMetrics().height() + 4)};
}

void StripedProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // The half-pixel inset centres the one-pixel border on whole pixels and keeps it inside the
    // widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min(6.0, track.height() / 2);
    painter.setBrush(theme::field);
    painter.drawRoundedRect(track, radius, radius);

    const QRectF filled(track.topLeft(), QSizeF(track.width() * filled_fraction(*this), track.height()));
    if (filled.width() > 0) {
        QPainterPath clip;
        clip.addRoundedRect(filled, radius, radius);
        painter.save();
        painter.setClipPath(clip);
        painter.fillRect(filled, theme::success);
        paint_stripes(painter, filled);
        painter.restore();
    }

    // Drawn after the fill, which would otherwise cover the border's inner half.
    painter.setPen(theme::border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(track, radius, radius);
    if (isTextVisible() && !text().isEmpty()) {
        painter.setPen(theme::text);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}

} // namespace orvenil
