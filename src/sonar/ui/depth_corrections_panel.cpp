// The table of depth corrections beside the map: the transducer offset and each file's water level.

#include "sonar/ui/depth_corrections_panel.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvenil {
namespace {

constexpr double offset_limit_m = 20.0;
constexpr double level_limit_m = 50.0;
constexpr double step_m = 0.1;
constexpr int decimals = 2;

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

    table_ = new QTableWidget(int(source_files_.size()), 2, this);
    table_->setObjectName(QStringLiteral("level_corrections"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Поправка уровня, м")});
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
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
        table_->setCellWidget(row, 1, level);
    }
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(table_, 1);
}

QDoubleSpinBox* DepthCorrectionsPanel::make_metres_box(double limit) {
    auto* box = new QDoubleSpinBox(this);
    // Russian users write a decimal comma, as the isobaths' own labels do.
    box->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    box->setRange(-limit, limit);
    box->setDecimals(decimals);
    box->setSingleStep(step_m);
    box->setSuffix(QStringLiteral(" м"));
    box->setKeyboardTracking(false);
    connect(box, &QDoubleSpinBox::valueChanged, this, &DepthCorrectionsPanel::changed);
    return box;
}

QDoubleSpinBox* DepthCorrectionsPanel::level_box(int row) const {
    return qobject_cast<QDoubleSpinBox*>(table_->cellWidget(row, 1));
}

double DepthCorrectionsPanel::transducer_offset_m() const {
    return offset_->value();
}

std::map<std::string, double> DepthCorrectionsPanel::level_corrections_m() const {
    std::map<std::string, double> corrections;
    for (int row = 0; row < table_->rowCount(); ++row) {
        if (const double metres = level_box(row)->value(); metres != 0.0) {
            corrections[source_files_[std::size_t(row)]] = metres;
        }
    }
    return corrections;
}

} // namespace orvenil
