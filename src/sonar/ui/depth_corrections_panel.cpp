// The table of depth corrections beside the map: the transducer offset and each file's water level.

#include "sonar/ui/depth_corrections_panel.h"

#include "contours/file_levels.h"
#include "contours/isobaths.h"
#include "ui/theme.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace orvenil {
namespace {

constexpr double offset_limit_m = 20.0;
constexpr double level_limit_m = 50.0;
constexpr double step_m = 0.1;
// Goes with in_centimetres, which also keeps two decimals; change both together.
constexpr int decimals = 2;
constexpr int estimate_column = 2;

// A correction as the boxes hold it, to a centimetre.
double in_centimetres(double metres) {
    // Halves round away from zero, so 0.126 gives 0.13. A small negative such as -0.004 gives
    // -0.0, which show_level_estimate has to deal with.
    return std::round(metres * 100.0) / 100.0;
}

} // namespace

DepthCorrectionsPanel::DepthCorrectionsPanel(const std::vector<std::string>& source_files, QWidget* parent)
    : QWidget(parent), source_files_(source_files) {
    setObjectName(QStringLiteral("depth_corrections"));
    auto* layout = new QVBoxLayout(this);

    offset_ = make_metres_box(offset_limit_m);
    offset_->setObjectName(QStringLiteral("transducer_offset"));
    offset_->setToolTip(
        QStringLiteral("Насколько датчик ниже поверхности воды: прибавляется к каждой глубине"));
    const QString offset_label = QStringLiteral("Смещение датчика:");
    // The label names the box for screen readers as well, as the toolbar's labels name theirs.
    offset_->setAccessibleName(offset_label);
    auto* offset_row = new QFormLayout;
    offset_row->addRow(offset_label, offset_);
    layout->addLayout(offset_row);

    table_ = new QTableWidget(int(source_files_.size()), 3, this);
    table_->setObjectName(QStringLiteral("level_corrections"));
    table_->setHorizontalHeaderLabels(
        {QStringLiteral("Файл"), QStringLiteral("Поправка уровня, м"), QStringLiteral("По пересечениям")});
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    // This locks only the items; the correction boxes are cell widgets and take their own input.
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setToolTip(QStringLiteral("Прибавляется к глубинам файла, чтобы записи при разном уровне воды "
                                      "сошлись"));
    // A name too long for its column loses its middle, not its extension, and shows whole in its tooltip.
    table_->setTextElideMode(Qt::ElideMiddle);
    for (int row = 0; row < table_->rowCount(); ++row) {
        auto* name = new QTableWidgetItem(QString::fromStdString(source_files_[std::size_t(row)]));
        name->setToolTip(name->text());
        table_->setItem(row, 0, name);
        QDoubleSpinBox* level = make_metres_box(level_limit_m);
        // Named by its column and row, as a screen reader has no label beside it to read.
        level->setAccessibleName(QStringLiteral("Поправка уровня, м: ") + name->text());
        // The table takes ownership of the box. Column 1 has a widget and no item, so it is read
        // through level_box.
        table_->setCellWidget(row, 1, level);
        // The empty item has to exist from the start: show_level_estimate dereferences it
        // unchecked, and a table returns null for a cell that was never given an item.
        table_->setItem(row, estimate_column, new QTableWidgetItem);
    }
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(estimate_column, QHeaderView::ResizeToContents);
    layout->addWidget(table_, 1);
    layout->addWidget(make_level_estimates());
}

QWidget* DepthCorrectionsPanel::make_level_estimates() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    level_warning_ = new QLabel(box);
    level_warning_->setObjectName(QStringLiteral("level_warning"));
    level_warning_->setWordWrap(true);
    level_warning_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::danger.lighter(140).name()));
    level_warning_->hide();
    layout->addWidget(level_warning_);
    fit_levels_ = new QPushButton(QStringLiteral("Подобрать уровни"), box);
    fit_levels_->setObjectName(QStringLiteral("fit_levels"));
    fit_levels_->setToolTip(QStringLiteral("Прибавить к поправкам уровня оценки по пересечениям дорожек: где "
                                           "дорожки файлов пересекаются, глубины должны совпасть"));
    fit_levels_->setEnabled(false);
    connect(fit_levels_, &QPushButton::clicked, this, &DepthCorrectionsPanel::fit_levels);
    layout->addWidget(fit_levels_);
    return box;
}

void DepthCorrectionsPanel::show_level_estimates(const CrossoverLevels& levels) {
    // Kept as a copy because fit_levels needs the estimates later, at the click.
    levels_ = levels;
    bool any_met = false;
    // Stops at the shorter of the two lists; rows beyond the estimates keep the text they had.
    for (int row = 0; row < table_->rowCount() && std::size_t(row) < levels_.files.size(); ++row) {
        show_level_estimate(row, levels_.files[std::size_t(row)]);
        any_met = any_met || levels_.files[std::size_t(row)].crossings > 0;
    }
    QStringList warnings;
    for (const LevelDisagreement& pair : levels_.disagreements) {
        // The pair's indices go straight into source_files_, so the estimates must have been made
        // for this panel's list of files.
        warnings << QString::fromStdString(
            level_disagreement_text(source_files_[pair.first_file], source_files_[pair.second_file], pair));
    }
    level_warning_->setText(warnings.join(QLatin1Char('\n')));
    level_warning_->setVisible(!warnings.isEmpty());
    // With zero crossings in every row there is nothing to add, as fit_levels skips such rows.
    fit_levels_->setEnabled(any_met);
}

void DepthCorrectionsPanel::show_level_estimate(int row, const LevelEstimate& estimate) {
    QTableWidgetItem& item = *table_->item(row, estimate_column);
    if (estimate.crossings == 0) {
        item.setText(QStringLiteral("—"));
        item.setToolTip(QStringLiteral("Дорожки файла не пересекаются с дорожками других файлов"));
        return;
    }
    const double correction = in_centimetres(estimate.correction_m);
    // Negative zero compares equal to zero, so a correction rounded to -0.0 is replaced by plain
    // 0.0 and brings no minus sign into the label. The number in brackets is the count of
    // crossings.
    item.setText(QString::fromStdString(isobath_label(correction == 0.0 ? 0.0 : correction)) +
                 QStringLiteral(" (%1)").arg(estimate.crossings));
    item.setToolTip(QString::fromStdString(level_estimate_text(source_files_[std::size_t(row)], estimate)));
}

void DepthCorrectionsPanel::show_levels_pending() {
    // The estimates stay on view and in levels_; only applying them is barred, until
    // show_level_estimates enables the button again.
    fit_levels_->setEnabled(false);
}

void DepthCorrectionsPanel::fit_levels() {
    {
        // Blocks the panel's own signals, not those of the boxes, so each box still updates while
        // its forwarded changed() is dropped. The inner scope must end before the emit below, or
        // that would be dropped too.
        const QSignalBlocker blocked(this); // one change for all the boxes, not one per file
        for (int row = 0; row < table_->rowCount() && std::size_t(row) < levels_.files.size(); ++row) {
            const LevelEstimate& estimate = levels_.files[std::size_t(row)];
            if (estimate.crossings > 0) {
                // The estimate is a remainder on top of the correction already in the box: 0.30
                // with an estimate of -0.12 becomes 0.18. setValue clamps the sum to the box's
                // range.
                level_box(row)->setValue(in_centimetres(level_box(row)->value() + estimate.correction_m));
            }
        }
    }
    // Comes before the signal, so that a listener answering changed() at once with new estimates
    // does not have the button disabled again after it. It also keeps a second click from adding
    // the same estimates twice.
    show_levels_pending();
    emit changed();
}

QDoubleSpinBox* DepthCorrectionsPanel::make_metres_box(double limit) {
    auto* box = new QDoubleSpinBox(this);
    // Russian users write a decimal comma, as the isobaths' own labels do.
    box->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    box->setRange(-limit, limit);
    box->setDecimals(decimals);
    box->setSingleStep(step_m);
    box->setSuffix(QStringLiteral(" м"));
    // Without this, typing 12,5 would report 1 and 12 on the way; now the value is reported on
    // Enter, on loss of focus or on a step.
    box->setKeyboardTracking(false);
    // Signal to signal: the new value is dropped, and listeners read the panel's getters instead.
    connect(box, &QDoubleSpinBox::valueChanged, this, &DepthCorrectionsPanel::changed);
    return box;
}

QDoubleSpinBox* DepthCorrectionsPanel::level_box(int row) const {
    // The row must exist in the table: the result is null otherwise, and the callers here use it
    // unchecked.
    return qobject_cast<QDoubleSpinBox*>(table_->cellWidget(row, 1));
}

double DepthCorrectionsPanel::transducer_offset_m() const {
    return offset_->value();
}

std::map<std::string, double> DepthCorrectionsPanel::level_corrections_m() const {
    std::map<std::string, double> corrections;
    for (int row = 0; row < table_->rowCount(); ++row) {
        // An exact comparison is enough, since the box rounds its value to two decimals and leaves
        // no tiny remainder near zero.
        if (const double metres = level_box(row)->value(); metres != 0.0) {
            corrections[source_files_[std::size_t(row)]] = metres;
        }
    }
    return corrections;
}

} // namespace orvenil
