#include "route/ui/add_point_dialog.h"

#include "gpx/number_text.h"
#include "gpx/unicode_space.h"
#include "ui/dialogs.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace orvenil {
namespace {

// The entry's text without white space at either end, as UTF-8.
std::string stripped(const QLineEdit& entry) {
    return std::string(strip_unicode_space(entry.text().toStdString()));
}

// A number field's text as the reader takes numbers: a decimal comma is a point, as Russians type it.
std::string number_text(const QLineEdit& entry) {
    std::string text = stripped(entry);
    std::replace(text.begin(), text.end(), ',', '.');
    return text;
}

// Every entry as wide as a whole time text, with room to spare.
int entry_width(const QLineEdit& entry) {
    return entry.fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00T00:00:00Z")) +
           4 * entry.fontMetrics().averageCharWidth();
}

bool refuse(QWidget* parent, const char* text) {
    dialogs().warning(parent, QStringLiteral("Ошибка"), QString::fromUtf8(text));
    return false;
}

} // namespace

AddPointDialog::AddPointDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Добавить точку вручную"));
    setWindowModality(Qt::ApplicationModal);

    auto* layout = new QVBoxLayout(this);
    auto* fields = new QWidget(this);
    initial_focus = body(fields);
    layout->addWidget(fields);

    // Captioned in English like the toolkit's own buttons, whatever translation the program loads. Neither
    // takes Return for itself: Return anywhere confirms, as the default button does.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    ok->setText(QStringLiteral("OK"));
    cancel->setText(QStringLiteral("Cancel"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &AddPointDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AddPointDialog::reject);
    layout->addWidget(buttons);

    initial_focus->setFocus();
}

QLineEdit* AddPointDialog::body(QWidget* master) {
    auto* grid = new QGridLayout(master);
    grid->setContentsMargins(0, 0, 0, 0);
    const struct {
        const char* label;
        const char* name;
        QLineEdit*& entry;
    } rows[] = {{"Имя точки:", "e_name", e_name},
                {"Широта:", "e_lat", e_lat},
                {"Долгота:", "e_lon", e_lon},
                {"Время (ISO, опц.):", "e_time", e_time},
                {"Глубина (опц.):", "e_depth", e_depth}};
    int row = 0;
    for (const auto& field : rows) {
        auto* label = new QLabel(QString::fromUtf8(field.label), master);
        field.entry = new QLineEdit(master);
        field.entry->setMinimumWidth(entry_width(*field.entry));
        field.entry->setObjectName(QString::fromLatin1(field.name));
        label->setBuddy(field.entry);
        grid->addWidget(label, row, 0, Qt::AlignLeft);
        grid->addWidget(field.entry, row, 1);
        ++row;
    }
    // The time as the dialog opens; the user may change or clear it.
    e_time->setText(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")));
    return e_name;
}

void AddPointDialog::accept() {
    if (!validate()) {
        initial_focus->setFocus();
        return;
    }
    apply();
    QDialog::accept();
}

bool AddPointDialog::validate() {
    if (stripped(*e_name).empty()) {
        return refuse(this, "Имя точки не задано!");
    }
    if (!is_valid_lat(number_text(*e_lat))) {
        return refuse(this, "Некорректная широта!");
    }
    if (!is_valid_lon(number_text(*e_lon))) {
        return refuse(this, "Некорректная долгота!");
    }
    return true;
}

void AddPointDialog::apply() {
    const std::string depth_text = stripped(*e_depth);
    std::optional<double> depth;
    if (!depth_text.empty()) {
        depth = comma_to_dot(depth_text);
    }
    // validate() has read both coordinates as numbers.
    result = PointRecord::manual(stripped(*e_name), parse_real(number_text(*e_lat)).value_or(0.0),
                                 parse_real(number_text(*e_lon)).value_or(0.0), stripped(*e_time), depth);
}

void AddPointDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QWidget* panel = parentWidget()) {
        centre_over(*panel);
    }
}

// Over the middle of the panel rather than of its window, as far as the screen allows.
void AddPointDialog::centre_over(const QWidget& panel) {
    QRect frame = frameGeometry();
    frame.moveCenter(QRect(panel.mapToGlobal(QPoint(0, 0)), panel.size()).center());
    if (const QScreen* screen = panel.screen()) {
        const QRect available = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), available.left(),
                                  std::max(available.left(), available.right() + 1 - frame.width())));
        frame.moveTop(std::clamp(frame.top(), available.top(),
                                 std::max(available.top(), available.bottom() + 1 - frame.height())));
    }
    move(frame.topLeft());
}

} // namespace orvenil
