#pragma once

#include <QString>

#include <string>
#include <vector>

namespace orvenil {

// Shows, through the dialog seam, what the copy made for the unit changes against the chosen file (each line
// an original name beside the unit's, a split route, data left out) and asks whether to upload it. True when
// the user presses "Загрузить".
bool agree_to_changes(const QString& chosen_file, const std::vector<std::string>& changes);

} // namespace orvenil
