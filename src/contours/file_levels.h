#pragma once

// The crossover estimate of the levels of sonar files as the sonar table keeps them, and the Russian text
// that tells of two files that disagree.

#include "contours/crossover_levels.h"
#include "contours/soundings.h"

#include <cstddef>
#include <span>
#include <string>

namespace orvenil {

// Each file's usable soundings (the lake bottom's own rules, with the settings' offset and the file's level
// correction), in time order where every one of them has its fix time, all in one local frame centred on
// them, and their levels estimated where the files' tracks meet (estimate_levels). The estimates are on top
// of the corrections the settings give. Throws gdal_support::GdalFailure when no local frame can be made.
CrossoverLevels crossover_levels(std::span<const SoundingFile> files, const BottomSettings& settings);
// The same with the anchored files' levels taken as they are (see estimate_levels).
CrossoverLevels crossover_levels(std::span<const SoundingFile> files, const BottomSettings& settings,
                                 std::span<const std::size_t> anchored_files);

// "Уровни файлов «A» и «B» расходятся на 1,5 м (по 12 пересечениям), глубже в «B»", without a full stop, as
// the bottom's status line goes on after it. The difference is rounded to a decimetre, a sounder's
// resolution.
std::string level_disagreement_text(const std::string& first_file, const std::string& second_file,
                                    const LevelDisagreement& disagreement);
// "Поправка уровня для «B» по пересечениям: -0,75 м (по 12 пересечениям)", the correction rounded to a
// centimetre, as the corrections are typed.
std::string level_estimate_text(const std::string& file, const LevelEstimate& estimate);

} // namespace orvenil
