#pragma once

#include <QAbstractButton>

namespace orvenil {

// A checkable on/off switch with its label to the right; the whole widget toggles on a click.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orvenil
