#pragma once

#include <QString>

class QWidget;

namespace orvenil {

// The text of "О программе": the program's version and licence, the libraries it is built on with their
// licences, and the outside converter it talks to the unit through.
QString about_text();

// Shows it in a message box (through the dialog seam).
void show_about(QWidget* parent);

} // namespace orvenil
