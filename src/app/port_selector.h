#pragma once

#include <QStringList>

class QComboBox;
class QWidget;

namespace orvenil {

// The device names of the serial ports present now, in the platform's order: the port name on Windows (COM3),
// the device path elsewhere (/dev/ttyUSB0), since that is what the converter opens.
QStringList serial_port_names();

// The editable port selector `combo`, 15 characters wide, listing the given names with none selected. Typed
// text is used as it is and never added to the list.
QComboBox* make_port_selector(const QStringList& port_names, QWidget* parent);

} // namespace orvenil
