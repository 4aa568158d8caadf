/*
 * Checks the nearest-point search against a plain scan on random surveys of 1 to 5000 points under
 * four pairs of axis scales. Two small cases with known answers follow: how scales and ties choose
 * between two points, and what an index without points returns. The index takes the coordinates
 * once while the scales come with each question, so one index has to serve them all.
 */
#include "sonar/core/nearest_point_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace orvenil {
namespace {

// The answer by looking at every point, with the same tie rule: the later point wins.
std::size_t nearest_by_scan(const std::vector<double>& x, const std::vector<double>& y, double qx, double qy,
                            double x_scale, double y_scale) {
    std::size_t best = 0;
    double best_distance = INFINITY;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double dx = (x[i] - qx) * x_scale;
        const double dy = (y[i] - qy) * y_scale;
        const double distance = dx * dx + dy * dy;
        // With < the first of several equally near points would stay; <= lets each later one
        // replace it.
        if (distance <= best_distance) {
            best_distance = distance;
            best = i;
        }
    }
    return best;
}

TEST(NearestPointIndex, AgreesWithAScanOfEveryPointWhateverTheScales) {
    std::mt19937_64 random(20240601);
    std::uniform_real_distribution<double> lon(37.48, 37.52);
    std::uniform_real_distribution<double> lat(55.99, 56.01);
    // Coarse positions, so that many points coincide and ties must be settled.
    const auto coarse = [](double v) { return std::round(v * 2000) / 2000; };
    for (const std::size_t count : {1u, 2u, 9u, 100u, 5000u}) {
        SCOPED_TRACE(count);
        std::vector<double> x;
        std::vector<double> y;
        for (std::size_t i = 0; i < count; ++i) {
            // Every third point snaps to a grid of 0.0005 degrees: 37.48123 becomes 37.481.
            x.push_back(i % 3 == 0 ? coarse(lon(random)) : lon(random));
            y.push_back(i % 3 == 0 ? coarse(lat(random)) : lat(random));
        }
        const NearestPointIndex index(x, y);
        ASSERT_EQ(index.size(), count);
        const double scales[][2] = {{16000, 30000}, {1, 1}, {1e6, 10}, {10, 1e6}};
        for (int question = 0; question < 400; ++question) {
            // The factor shifts the question about 0.00375 degrees east, so some questions fall
            // beyond the points' eastern edge at 37.52.
            const double qx = question % 5 == 0 ? coarse(lon(random)) : lon(random) * 1.0001;
            const double qy = question % 5 == 0 ? coarse(lat(random)) : lat(random);
            const double* scale = scales[question % 4];
            ASSERT_EQ(index.nearest(qx, qy, scale[0], scale[1]),
                      nearest_by_scan(x, y, qx, qy, scale[0], scale[1]))
                << "question " << question;
        }
    }
}

TEST(NearestPointIndex, ScalesDecideWhichAxisCounts) {
    // One point to the east, one to the north, at the same distance in degrees.
    const std::vector<double> x{1.0, 0.0};
    const std::vector<double> y{0.0, 1.0};
    const NearestPointIndex index(x, y);
    // The squared distances are 1 to the eastern point and 4 to the northern one.
    EXPECT_EQ(index.nearest(0, 0, 1, 2), 0u) << "a degree north is two pixels, a degree east one";
    EXPECT_EQ(index.nearest(0, 0, 2, 1), 1u);
    EXPECT_EQ(index.nearest(0, 0, 1, 1), 1u) << "a tie goes to the later point, drawn on top";
}

TEST(NearestPointIndex, NoPointsNoAnswer) {
    const NearestPointIndex index(std::vector<double>{}, std::vector<double>{});
    // The scan above would give 0 here, which is no valid position in an empty list.
    EXPECT_EQ(index.nearest(0, 0, 1, 1), std::nullopt);
}

} // namespace
} // namespace orvenil
