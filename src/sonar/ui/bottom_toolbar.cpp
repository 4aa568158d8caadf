// The map window's second toolbar: the lake bottom's switch, interval, largest gap and actions.

#include "sonar/ui/bottom_toolbar.h"

#include "ui/toggle_switch.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QStyle>

namespace orvenil {
namespace {

// The spin box's minimum stands for "авто": the survey's own gap.
constexpr int auto_gap_value = 0;
constexpr int largest_gap_limit_m = 100'000;
// One step up from "авто" gives 10 m; gaps between 1 and 9 m can still be typed.
constexpr int gap_step_m = 10;
constexpr int label_margin = 6;

QString gap_tooltip() {
    return QStringLiteral("Между точками дальше друг от друга поверхность не строится "
                          "(авто: в 2,5 раза дальше, чем обычно лежат соседние галсы)");
}

// The label before a control, which also names the control for screen readers.
QLabel* control_label(const QString& text, QWidget* control) {
    // The label takes its parent from the control, so the control must be created with one first.
    auto* label = new QLabel(text, control->parentWidget());
    // The wider left margin (12 against 6) ties the label to its own control and sets it apart
    // from the one before.
    label->setContentsMargins(2 * label_margin, 0, label_margin, 0);
    label->setBuddy(control);
    control->setAccessibleName(text);
    return label;
}

} // namespace

// The signals are connected after the starting values are set, so filling the boxes does not
// announce changes nobody made.
BottomToolBar::BottomToolBar(QWidget* parent) : QToolBar(QStringLiteral("Изобаты"), parent) {
    setObjectName(QStringLiteral("bottom_toolbar"));
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    switch_ = new ToggleSwitch(QStringLiteral("Изобаты"), this);
    switch_->setObjectName(QStringLiteral("isobaths_switch"));
    switch_->setToolTip(QStringLiteral("Поверхность дна между точками и линии равных глубин"));
    addWidget(switch_);

    interval_ = new QComboBox(this);
    interval_->setObjectName(QStringLiteral("isobath_interval"));
    // This item carries no data, which is how interval_m() tells the automatic choice from a
    // number of metres.
    interval_->addItem(QStringLiteral("авто"));
    for (const double metres : {0.5, 1.0, 2.0, 5.0, 10.0}) {
        // QString::number would write 0.5 with a point, so that label is spelled out with a comma;
        // the whole numbers need no such care. The metres go in as the item's data, so the label
        // is never parsed back.
        interval_->addItem(
            metres == 0.5 ? QStringLiteral("0,5 м") : QString::number(metres) + QStringLiteral(" м"), metres);
    }
    interval_->setToolTip(
        QStringLiteral("Через сколько метров глубины проведены изобаты (авто: от 5 до 15 линий)"));
    // addWidget returns the action that stands for the widget in the toolbar. Disabling that
    // action disables the widget, so labels, boxes and plain actions can share one list. The
    // switch is left out of it, or it could not be turned on again.
    controls_ << addWidget(control_label(QStringLiteral("Интервал:"), interval_)) << addWidget(interval_);

    gap_ = new QSpinBox(this);
    gap_->setObjectName(QStringLiteral("largest_gap"));
    gap_->setRange(auto_gap_value, largest_gap_limit_m);
    // Shown in place of the number at the range's minimum, so 0 never reads as a gap of 0 m.
    gap_->setSpecialValueText(QStringLiteral("авто"));
    gap_->setSingleStep(gap_step_m);
    gap_->setValue(auto_gap_value);
    gap_->setSuffix(QStringLiteral(" м"));
    // A value is taken when typing ends, not at every digit on the way to it.
    gap_->setKeyboardTracking(false);
    gap_->setToolTip(gap_tooltip());
    controls_ << addWidget(control_label(QStringLiteral("Наибольший разрыв:"), gap_)) << addWidget(gap_);

    addSeparator();
    save_ =
        addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Сохранить изобаты"));
    save_->setObjectName(QStringLiteral("save_isobaths"));
    save_->setToolTip(QStringLiteral("Сохранить изобаты как GPX (треки для прибора), KML или GeoJSON"));
    controls_ << save_;
    chart_ = addAction(style()->standardIcon(QStyle::SP_DriveFDIcon), QStringLiteral("Карта для прибора…"));
    chart_->setObjectName(QStringLiteral("chart_for_unit"));
    chart_->setToolTip(QStringLiteral("Записать изобаты картой Garmin (IMG) для карты памяти прибора"));
    controls_ << chart_;

    // The controls are updated before the signal goes out, so whoever receives it finds them in
    // their new state.
    connect(switch_, &ToggleSwitch::toggled, this, [this](bool on) {
        update_enabled();
        emit switched(on);
    });
    // The new index is dropped here, as the new value is below: receivers ask interval_m() and
    // largest_gap_m(), which also know the automatic case.
    connect(interval_, &QComboBox::currentIndexChanged, this, &BottomToolBar::interval_changed);
    connect(gap_, &QSpinBox::valueChanged, this, &BottomToolBar::gap_changed);
    update_enabled();
}

bool BottomToolBar::isobaths_on() const {
    return switch_->isChecked();
}

std::optional<double> BottomToolBar::interval_m() const {
    const QVariant metres = interval_->currentData();
    return metres.isValid() ? std::optional<double>(metres.toDouble()) : std::nullopt;
}

// The spin box's 0 becomes none, and 50 becomes 50.0 m.
std::optional<double> BottomToolBar::largest_gap_m() const {
    return gap_->value() == auto_gap_value ? std::nullopt : std::optional<double>(gap_->value());
}

void BottomToolBar::show_used_gap(double metres) {
    // A survey stopped before its gap was found (too few places, all on one line) has none to name.
    const bool automatic_gap_known = !largest_gap_m() && metres > 0.0;
    // The text is rebuilt from gap_tooltip() each time, so notes of earlier surveys do not pile
    // up. With "авто" chosen, 37.6 adds a line saying 38 м; with a gap typed in, the note is
    // dropped.
    gap_->setToolTip(automatic_gap_known
                         ? gap_tooltip() + QStringLiteral("\nАвто для этой съёмки: %1 м").arg(qRound(metres))
                         : gap_tooltip());
}

void BottomToolBar::set_available(bool available) {
    if (!available) {
        // Disabling alone would leave the switch checked, and isobaths_on() reads only the checked
        // state.
        switch_->setChecked(false);
        switch_->setToolTip(QStringLiteral("Изобаты строятся по глубинам: откройте карту глубины"));
    }
    switch_->setEnabled(available);
    update_enabled();
}

void BottomToolBar::update_enabled() {
    const bool on = switch_->isEnabled() && switch_->isChecked();
    for (QAction* control : controls_) {
        control->setEnabled(on);
    }
}

} // namespace orvenil
