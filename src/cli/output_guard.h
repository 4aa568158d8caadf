#pragma once

// What every command of orvenil-convert checks about its output before it reads any input: a forgotten OUT
// must never destroy a file the user cannot make again.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvenil {

// The option that lets a command replace an existing OUT, as GDAL's command-line tools have it.
inline constexpr std::string_view overwrite_option = "--overwrite";

// Takes every --overwrite out of the arguments after the command name (args[0]); true when there was one.
bool take_overwrite_option(std::vector<std::filesystem::path>& args);

// The problem when OUT names the same file as an input, however it is spelled (./, a link, a hard link):
// refused even with --overwrite. Nothing otherwise.
std::optional<std::string> output_is_input_problem(const std::filesystem::path& out,
                                                   const std::vector<std::filesystem::path>& inputs);

// The reason saving would refuse OUT (a folder, a device, a read-only file), found before any input is read,
// so that the user learns it without waiting for the work. Nothing otherwise.
std::optional<std::string> output_refusal(const std::filesystem::path& out);

// The problem when OUT exists and --overwrite was not given. Nothing otherwise.
std::optional<std::string> existing_output_problem(const std::filesystem::path& out, bool overwrite);

} // namespace orvenil
