// Antialiased round markers as coverage masks, one for each quarter-pixel position of the centre.

#include "sonar/ui/marker_masks.h"

#include <algorithm>
#include <cmath>

namespace orvenil {
namespace {

// Samples per pixel side when the coverage of a marker's pixel is measured.
constexpr int coverage_samples = 8;

} // namespace

void MarkerMasks::prepare(double diameter) {
    if (diameter == diameter_) {
        return;
    }
    diameter_ = diameter;
    const double radius = diameter / 2;
    reach_ = int(std::ceil(radius)) + 1;
    for (int sub_y = 0; sub_y < subpixel_steps; ++sub_y) {
        for (int sub_x = 0; sub_x < subpixel_steps; ++sub_x) {
            // The marker's centre within its pixel, at the middle of the quarter-pixel step.
            const double centre_x = (sub_x + 0.5) / subpixel_steps;
            const double centre_y = (sub_y + 0.5) / subpixel_steps;
            Mask& mask = masks_[sub_y * subpixel_steps + sub_x];
            mask = Mask{};
            for (int dy = -reach_; dy <= reach_; ++dy) {
                for (int dx = -reach_; dx <= reach_; ++dx) {
                    int inside = 0;
                    for (int sy = 0; sy < coverage_samples; ++sy) {
                        for (int sx = 0; sx < coverage_samples; ++sx) {
                            const double x = dx + (sx + 0.5) / coverage_samples - centre_x;
                            const double y = dy + (sy + 0.5) / coverage_samples - centre_y;
                            inside += x * x + y * y <= radius * radius ? 1 : 0;
                        }
                    }
                    const int level = int(std::lround(double(inside) * coverage_levels /
                                                      (coverage_samples * coverage_samples)));
                    if (level > 0) {
                        mask.pixels.push_back({dx, dy, level});
                        mask.left = std::min(mask.left, dx);
                        mask.right = std::max(mask.right, dx);
                        mask.top = std::min(mask.top, dy);
                        mask.bottom = std::max(mask.bottom, dy);
                    }
                }
            }
        }
    }
}

} // namespace orvenil
