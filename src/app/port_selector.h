#pragma once

#include <QStringList>

#include <functional>

class QComboBox;
class QWidget;

namespace orvenil {

// The device names of the serial ports present now, in the platform's order: the port name on Windows (COM3),
// the device path elsewhere (/dev/ttyUSB0), since that is what the converter opens.
QStringList serial_port_names();

// The ports the window lists at start-up: serial_port_names(), or what a test set instead.
QStringList listed_port_names();
// For tests (a machine without serial ports): another source of the listed names; an empty function
// restores the platform's.
void set_port_lister(std::function<QStringList()> lister);

// The editable port selector `combo`, 15 characters wide, listing the given names with none selected. Typed
// text is used exactly as typed: it is neither completed from the list nor replaced by a listed name that
// differs in letter case, and it is never added to the list.
QComboBox* make_port_selector(const QStringList& port_names, QWidget* parent);

// Lists the given names instead of those listed before; the selector's text, chosen or typed, stays. With
// no name to list the empty selector reads "нет портов".
void set_listed_ports(QComboBox& combo, const QStringList& port_names);

// Chooses the port when the list holds it (a port remembered from an earlier run that is still present);
// otherwise leaves the selector as it is.
void choose_listed_port(QComboBox& combo, const QString& port);

} // namespace orvenil
