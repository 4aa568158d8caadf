#pragma once

// How the inputs of the lake-bottom commands are named in level corrections and messages, and which input a
// `--level FILE=M` names.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvenil {

// Each input's name: its file name where no other input has the same, else the path as given, so that two
// logs both called Current.gpx are told apart.
std::vector<std::string> input_names(const std::vector<std::filesystem::path>& inputs);

// The inputs that `named` names: those it spells as given or that are the same file (./, a link), else the
// one input whose file name it is. The problem, with nothing found, when it is the file name of two inputs or
// names none.
std::optional<std::string> inputs_named(const std::string& named,
                                        const std::vector<std::filesystem::path>& inputs,
                                        std::vector<std::size_t>& found);

} // namespace orvenil
