#pragma once

#include <QList>

class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace orvenil {

// The page of a device tab with one button: the button, centred at the top.
QWidget* make_single_button_page(QPushButton* button);

// The page of the tab "PVT": its buttons in one row and below them the text area `pvt_textbox`, 90
// characters by 20 lines, wrapping at word boundaries.
struct PvtPage {
    QWidget* page;
    QPlainTextEdit* text;
};
PvtPage make_pvt_page(const QList<QPushButton*>& buttons);

} // namespace orvenil
