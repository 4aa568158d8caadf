#include "app/port_selector.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSerialPortInfo>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace orvenil {
namespace {

constexpr int port_selector_characters = 15;

std::function<QStringList()>& port_lister() {
    static std::function<QStringList()> lister;
    return lister;
}

// The width that shows the given number of digits, with the style's frame, padding and arrow around them.
int width_for_characters(QComboBox& combo, int characters) {
    combo.ensurePolished();
    QStyleOptionComboBox option;
    option.initFrom(&combo);
    option.editable = combo.isEditable();
    const QFontMetrics metrics = combo.fontMetrics();
    const QSize text(metrics.horizontalAdvance(QString(characters, QLatin1Char('0'))), metrics.height());
    return combo.style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, &combo).width();
}

} // namespace

QStringList serial_port_names() {
    QStringList names;
    for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
#ifdef _WIN32
        names << port.portName();
#else
        names << port.systemLocation();
#endif
    }
    return names;
}

QStringList listed_port_names() {
    return port_lister() ? port_lister()() : serial_port_names();
}

void set_port_lister(std::function<QStringList()> lister) {
    port_lister() = std::move(lister);
}

QComboBox* make_port_selector(const QStringList& port_names, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("combo"));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // The inline completer would turn a typed "COM1" into a listed "COM12". Without it, the selector also
    // matches typed text against the list case-sensitively when editing ends, so "/dev/ttys0" stays as typed.
    combo->setCompleter(nullptr);
    set_listed_ports(*combo, port_names);
    combo->setCurrentIndex(-1);
    combo->setFixedWidth(width_for_characters(*combo, port_selector_characters));
    return combo;
}

void set_listed_ports(QComboBox& combo, const QStringList& port_names) {
    const QString text = combo.currentText();
    combo.clear();
    combo.addItems(port_names);
    // Clearing and refilling would choose the first name by itself; the user's text stays instead.
    const int index = combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    combo.setCurrentIndex(index);
    if (index < 0) {
        combo.setEditText(text);
    }
    combo.lineEdit()->setPlaceholderText(port_names.isEmpty() ? QStringLiteral("нет портов") : QString());
}

void choose_listed_port(QComboBox& combo, const QString& port) {
    const int index = combo.findText(port, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!port.isEmpty() && index >= 0) {
        combo.setCurrentIndex(index);
    }
}

} // namespace orvenil
