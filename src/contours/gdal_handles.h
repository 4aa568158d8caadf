#pragma once

// Owning handles for the GDAL objects this library creates, and the one way it creates a dataset.

#include <gdal_priv.h>

#include <memory>

namespace orvenil::gdal_support {

struct DatasetCloser {
    void operator()(GDALDataset* dataset) const { GDALClose(GDALDataset::ToHandle(dataset)); }
};
using DatasetHandle = std::unique_ptr<GDALDataset, DatasetCloser>;

// A new dataset of the named driver, or a GdalFailure.
DatasetHandle create_dataset(const char* driver_name, const char* path, int columns, int rows, int bands,
                             GDALDataType type, char** options = nullptr);

} // namespace orvenil::gdal_support
