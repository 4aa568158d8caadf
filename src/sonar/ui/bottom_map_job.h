#pragma once

// One computation of the lake bottom for a map window, as its worker runs it: the surface (or the one already
// built), its isobaths, and the surface's cells ready for the colour map, all made off the UI thread.

#include "contours/bottom_map.h"
#include "sonar/core/sonar_table.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QCPColorMapData;

namespace orvenil {

struct BottomRequest {
    BottomSettings settings;
    // The surface already built with the same settings but for the interval: only the lines are traced anew.
    std::shared_ptr<const BottomSurface> surface;
};

struct BottomResult {
    BottomResult();
    ~BottomResult();
    BottomResult(BottomResult&&) noexcept;
    BottomResult& operator=(BottomResult&&) noexcept;

    std::shared_ptr<const BottomSurface> surface;
    IsobathSet isobaths;
    // The surface's depths as the colour map's cells (blank cells not a number); none unless it was built.
    std::unique_ptr<QCPColorMapData> cells;
    // Why nothing could be computed at all (memory, say); empty otherwise.
    std::string failure;
};

// Whether two settings give the same surface (they may differ in the interval).
bool same_surface(const BottomSettings& a, const BottomSettings& b);

// Runs a request. Nothing when it was cancelled.
std::optional<BottomResult> compute_bottom(const SonarTable& table, const BottomRequest& request,
                                           const std::atomic<bool>& cancel);

// The colour map's cells of a built surface: one per grid cell, the first and last cell centres as the
// ranges (which is how the colour map places its cells), row 0 at the south.
std::unique_ptr<QCPColorMapData> colour_map_cells(const DepthGrid& grid);

} // namespace orvenil
