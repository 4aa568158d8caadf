#include "ui/shell.h"

#include "ui/shortened_lines.h"

#include <QComboBox>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>

namespace orvenil {
namespace {

// Guarded pointers: a window that is destroyed (as in tests) leaves no dangling widget behind.
QPointer<QComboBox> port_selector;
QPointer<QPlainTextEdit> event_log;
QPointer<QPlainTextEdit> pvt_text_area;

} // namespace

void register_shell_widgets(QComboBox* combo, QPlainTextEdit* log_text) {
    port_selector = combo;
    event_log = log_text;
}

void log_print(const QString& message) {
    if (event_log.isNull()) {
        return;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Appended at the end whatever the user's own cursor or selection is; a converter's megabyte line is
    // shown shortened so that laying it out never stops the window.
    append_shortening_long_lines(*event_log->document(), '[' + stamp + "] " + message + '\n');
    QScrollBar* bar = event_log->verticalScrollBar();
    bar->setValue(bar->maximum());
}

QString port_text() {
    return port_selector.isNull() ? QString() : port_selector->currentText();
}

void register_pvt_textbox(QPlainTextEdit* pvt_textbox) {
    pvt_text_area = pvt_textbox;
}

QPlainTextEdit* pvt_textbox() {
    return pvt_text_area.data();
}

} // namespace orvenil
