#pragma once

#include <QProgressBar>

namespace orvenil {

// A determinate progress bar whose filled part carries diagonal stripes in the success colour.
class StripedProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit StripedProgressBar(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvenil
