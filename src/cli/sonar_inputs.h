#pragma once

// The sonar logs given to the lake-bottom commands, read as the sonar tab reads them, several at once: a
// season of logs takes seconds to read one after another.

#include "sonar/core/sonar_table.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvenil {

// Reads every input into tables, in input order, on up to as many threads as the machine runs at once. The
// message of the first input in input order that fails to read, with the tables then incomplete.
std::optional<std::string> read_sonar_inputs(const std::vector<std::filesystem::path>& inputs,
                                             std::vector<SonarFileTable>& tables);

} // namespace orvenil
