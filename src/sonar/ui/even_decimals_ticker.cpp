// The map's tick labels: the decimals of the tick step, on every tick alike.

#include "sonar/ui/even_decimals_ticker.h"

#include <cmath>

namespace orvenil {
namespace {

// The fewest decimals that write the step exactly (0.005 needs three, 2.5 one, 10 none).
int decimals_of(double step) {
    constexpr int most = 15;
    double scaled = step;
    for (int decimals = 0; decimals < most; ++decimals, scaled *= 10) {
        if (std::abs(scaled - std::round(scaled)) <= 1e-9 * scaled) {
            return decimals;
        }
    }
    return most;
}

} // namespace

QVector<double> EvenDecimalsTicker::createTickVector(double tickStep, const QCPRange& range) {
    decimals_ = decimals_of(tickStep);
    step_ = tickStep;
    return QCPAxisTicker::createTickVector(tickStep, range);
}

QString EvenDecimalsTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
    if (std::abs(tick) < step_ * 1e-9) {
        tick = 0.0; // no "-0.000" where rounding left a tiny remainder
    }
    return QString::number(tick, 'f', decimals_);
}

} // namespace orvenil
