// The question of how to write the chart for the unit: a separate file or a merge into gmapsupp.img.

#include "sonar/ui/chart_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvenil {
namespace {

// Lets the user choose between two ways of writing the chart, each a radio button with a muted
// note under it. The dialog only records the choice: its caller runs it, goes on if it was
// accepted, and then reads merge().
constexpr int explanation_indent = 24;

QLabel* explanation(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setContentsMargins(explanation_indent, 0, 0, 0);
    label->setEnabled(false); // the muted colour of a note
    return label;
}

} // namespace

ChartDialog::ChartDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Карта для прибора"));
    separate_ = new QRadioButton(QStringLiteral("Отдельный файл карты"), this);
    separate_->setObjectName(QStringLiteral("chart_separate"));
    // One way is chosen from the start, so OK has an answer even if nothing was clicked. Radio
    // buttons with the same parent exclude each other, so checking the other one clears this.
    separate_->setChecked(true);
    merge_ = new QRadioButton(QStringLiteral("Добавить к карте прибора (gmapsupp.img)"), this);
    merge_->setObjectName(QStringLiteral("chart_merge"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(separate_);
    layout->addWidget(explanation(
        QStringLiteral("Для приборов, которые читают все файлы карт в папке Garmin карты памяти."), this));
    layout->addWidget(merge_);
    layout->addWidget(
        explanation(QStringLiteral("Новый файл с картой прибора и изобатами вместо gmapsupp.img; "
                                   "выбранный файл не меняется."),
                    this));
    layout->addWidget(buttons);
}

// Asking one button is enough: since the two exclude each other, false means a separate file.
bool ChartDialog::merge() const {
    return merge_->isChecked();
}

} // namespace orvenil
