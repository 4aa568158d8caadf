#pragma once

// The contours command lives in a module of its own, loaded only when it is asked for: the map library it
// needs brings a hundred shared libraries that would cost every other command a tenth of a second and 30 MB
// at start.

#include <filesystem>
#include <vector>

// The entry the module exports: ARGS are the command line after the program's name, "contours" first.
#define ORVENIL_CONTOURS_ENTRY "orvenil_contours_command"

namespace orvenil {

using ContoursCommand = int(const std::vector<std::filesystem::path>& args);

// Loads the module beside this program and runs the command; an exit status, 1 with a message when the module
// cannot be loaded.
int run_contours_module(const std::vector<std::filesystem::path>& args);

} // namespace orvenil
