#pragma once

#include <QString>

class QComboBox;
class QPlainTextEdit;

namespace orvenil {

// The two widgets every device operation uses, owned by the main window and registered here so that the
// operations below the window can reach them: the port selector (`combo`) and the event log (`log_text`).
void register_shell_widgets(QComboBox* combo, QPlainTextEdit* log_text);

// Appends "[%Y-%m-%d %H:%M:%S] " + message + LF to the event log (message unchanged, line breaks included)
// and scrolls to the end. UI thread only; workers post it with post_to_ui.
void log_print(const QString& message);

// The current text of the port selector, untrimmed; empty means no port chosen.
QString port_text();

// The PVT text area (`pvt_textbox`), registered by the main window for live capture. UI thread only;
// nullptr when none is registered or it is gone.
void register_pvt_textbox(QPlainTextEdit* pvt_textbox);
QPlainTextEdit* pvt_textbox();

} // namespace orvenil
