// Antialiased round markers as coverage masks, one for each quarter-pixel position of the centre.

#pragma once

#include <array>
#include <vector>

namespace orvenil {

// The pixels a round marker of one diameter covers, and how much of each, for a centre at each of the 4 x 4
// quarter-pixel positions within its pixel: blended straight into an image, a million markers draw within a
// frame or two, where QPainter would take seconds drawing them one ellipse at a time.
class MarkerMasks {
public:
    static constexpr int coverage_levels = 32;
    static constexpr int subpixel_steps = 4;

    // One pixel of a marker: where it lies from the marker's pixel and how much of it the circle covers.
    struct Pixel {
        int dx;
        int dy;
        int coverage; // 0..coverage_levels
    };
    // A marker at one of the quarter-pixel positions: its pixels and their bounding box.
    struct Mask {
        std::vector<Pixel> pixels;
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    // Masks of markers `diameter` device pixels across (kept when the diameter is the same as before).
    void prepare(double diameter);
    // How far from its pixel (in pixels) a marker reaches at most.
    int reach() const { return reach_; }
    // The mask of a marker whose centre lies at quarter-pixel step (sub_x, sub_y) of its pixel.
    const Mask& at(int sub_x, int sub_y) const { return masks_[sub_y * subpixel_steps + sub_x]; }

private:
    double diameter_ = 0.0;
    int reach_ = 0;
    std::array<Mask, subpixel_steps * subpixel_steps> masks_;
};

} // namespace orvenil
