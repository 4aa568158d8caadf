// Axis tick labels with as many decimals as the tick step needs, the same on every tick.

#pragma once

#include <qcustomplot.h>

namespace orvenil {

// Writes 56.000, 56.005, 56.010 where QCustomPlot's own ticker would write each label's shortest form (56,
// 56.005, 56.01), so that a column of labels lines up and reads as one scale.
class EvenDecimalsTicker : public QCPAxisTicker {
protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override;

private:
    int decimals_ = 0;
    double step_ = 1.0;
};

} // namespace orvenil
