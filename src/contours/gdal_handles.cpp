/*
 * Creates a dataset through a GDAL driver found by name, registering the drivers first because the
 * lookup finds only registered ones.
 */
#include "contours/gdal_handles.h"

#include "contours/gdal_support.h"

#include <string>

namespace orvenil::gdal_support {

DatasetHandle create_dataset(const char* driver_name, const char* path, int columns, int rows, int bands,
                             GDALDataType type, char** options) {
    ensure_registered();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(driver_name);
    if (driver == nullptr) {
        throw GdalFailure(std::string("GDAL: нет драйвера ") + driver_name);
    }
    // The handle owns the dataset from the start, so it is closed on every way out of the caller.
    DatasetHandle dataset(driver->Create(path, columns, rows, bands, type, options));
    if (!dataset) {
        QuietErrors::throw_last(std::string("GDAL: драйвер ") + driver_name + " не создал набор данных");
    }
    return dataset;
}

} // namespace orvenil::gdal_support
