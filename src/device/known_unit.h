#pragma once

#include "device/core/unit_profile.h"

#include <QString>

#include <optional>

namespace orvenil {

// The unit at the other end of the port, as the uploads need it: learned by `pygarmin protocols` and
// `pygarmin info` on the first upload to a port, kept for the session until the port text changes or an
// upload fails (the unit may have been changed). The unit is logged once when learned. Nothing when it cannot
// be read: the reason is logged after `failure_prefix`, or nothing is logged when the program is ending.
std::optional<UnitProfile> unit_on_port(const QString& port, const QString& failure_prefix);

// The next upload asks the unit again.
void forget_known_unit();

} // namespace orvenil
