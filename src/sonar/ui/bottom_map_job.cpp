// One computation of the lake bottom for a map window, run off the UI thread.

#include "sonar/ui/bottom_map_job.h"

#include "contours/contour_messages.h"

#include <qcustomplot.h>

#include <new>

namespace orvenil {

// Computes a lake bottom without touching a widget. compute_bottom either traces new isobaths over
// a surface handed in, or builds surface, isobaths and colour map cells from the table's files. A
// cancelled run comes back as nothing and a failed one as a result holding only its failure text.
// same_surface tells whether two settings can share a surface, and colour_map_cells puts the grid
// into the plot library's form.
BottomResult::BottomResult() = default;
// Defined here because deleting the cells needs the complete QCPColorMapData, which the header
// only declares.
BottomResult::~BottomResult() = default;
BottomResult::BottomResult(BottomResult&&) noexcept = default;
BottomResult& BottomResult::operator=(BottomResult&&) noexcept = default;

// The numbers are compared exactly, so even a tiny change counts as another surface. A new setting
// that shapes the surface has to join this list, or lines would be traced over an outdated one.
bool same_surface(const BottomSettings& a, const BottomSettings& b) {
    return a.largest_gap_m == b.largest_gap_m && a.transducer_offset_m == b.transducer_offset_m &&
           a.level_corrections_m == b.level_corrections_m && a.cell_size_m == b.cell_size_m &&
           a.cells_across == b.cells_across && a.max_grid_side == b.max_grid_side &&
           a.max_surface_points == b.max_surface_points;
}

std::unique_ptr<QCPColorMapData> colour_map_cells(const DepthGrid& grid) {
    // The grid's edges are outer cell borders, while the colour map wants centres: west 0, east
    // 100 and 10 columns give cells 10 wide, with centres from 5 to 95.
    const double cell_width = (grid.east - grid.west) / double(grid.columns);
    const double cell_height = (grid.north - grid.south) / double(grid.rows);
    auto cells = std::make_unique<QCPColorMapData>(
        int(grid.columns), int(grid.rows), QCPRange(grid.west + cell_width / 2, grid.east - cell_width / 2),
        QCPRange(grid.south + cell_height / 2, grid.north - cell_height / 2));
    for (std::size_t row = 0; row < grid.rows; ++row) {
        for (std::size_t column = 0; column < grid.columns; ++column) {
            cells->setCell(int(column), int(row), grid.depth(column, row));
        }
    }
    return cells;
}

std::optional<BottomResult> compute_bottom(const SonarTable& table, const BottomRequest& request,
                                           const std::atomic<bool>& cancel) {
    BottomResult result;
    try {
        // The cells stay null on this path: the grid is the same, so cells made from it earlier
        // still fit.
        if (request.surface) {
            std::optional<IsobathSet> isobaths =
                trace_isobaths(*request.surface, request.settings.interval_m, cancel);
            if (!isobaths) {
                return std::nullopt;
            }
            result.surface = request.surface;
            result.isobaths = std::move(*isobaths);
        } else {
            const std::vector<SoundingFile> files = sounding_files(table.files);
            std::optional<BottomMap> map = make_bottom_map(files, request.settings, cancel);
            if (!map) {
                return std::nullopt;
            }
            result.surface = std::make_shared<const BottomSurface>(std::move(map->surface));
            result.isobaths = std::move(map->isobaths);
            if (result.surface->status == SurfaceStatus::built) {
                result.cells = colour_map_cells(result.surface->grid);
            }
        }
    } catch (const std::bad_alloc&) {
        // Starts afresh, since the surface and isobaths may already be set when making the cells
        // throws.
        result = BottomResult();
        result.failure = surface_failed_text("Недостаточно памяти");
    } catch (const std::exception& error) {
        result = BottomResult();
        result.failure = surface_failed_text(error.what());
    }
    return result;
}

} // namespace orvenil
