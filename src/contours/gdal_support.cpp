/*
 * Registers GDAL's drivers, turns its errors into exceptions and lets a flag stop its long calls.
 */
#include "contours/gdal_support.h"

#include "contours/cancel_flag.h"

#include <cpl_error.h>
#include <gdal.h>

#include <mutex>

namespace orvenil::gdal_support {

void ensure_registered() {
    static std::once_flag once;
    std::call_once(once, [] { GDALAllRegister(); });
}

QuietErrors::QuietErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // Clears the message of an earlier call, which throw_last would otherwise report as this
    // one's.
    CPLErrorReset();
}

QuietErrors::~QuietErrors() {
    CPLPopErrorHandler();
}

void QuietErrors::throw_last(const std::string& what_failed) {
    const std::string message = CPLGetLastErrorMsg();
    throw GdalFailure(message.empty() ? what_failed : what_failed + ": " + message);
}

int CPL_STDCALL progress_until_cancelled(double, const char*, void* cancel_flag) {
    // GDAL goes on while the callback returns TRUE and stops at FALSE.
    return is_cancelled(static_cast<const std::atomic<bool>*>(cancel_flag)) ? FALSE : TRUE;
}

} // namespace orvenil::gdal_support
