#pragma once

#include <QString>

class QWidget;

namespace orvenil {

// The page of a device tab: one button, centred at the top. The button's object name is the name of the
// operation it runs, so the operations can be bound to it by name.
QWidget* make_single_button_page(const QString& caption, const QString& operation, const char* role);

// The page of the tab "PVT": the buttons start_pvt, stop_pvt and save_pvt_to_file in one row and below them
// the text area `pvt_textbox`, 90 characters by 20 lines, wrapping at word boundaries.
QWidget* make_pvt_page();

} // namespace orvenil
