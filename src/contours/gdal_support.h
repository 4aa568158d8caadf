#pragma once

// The few things every GDAL call of this library needs: the drivers registered once, GDAL's messages kept off
// standard error and turned into exceptions, and a progress callback that carries the cancel flag.

#include <cpl_port.h>

#include <stdexcept>
#include <string>

namespace orvenil::gdal_support {

// A GDAL call failed; the text is GDAL's own last message on this thread.
class GdalFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Registers GDAL's drivers, once per process, from any thread.
void ensure_registered();

// While alive, GDAL's messages on this thread are not printed but kept; throw_last() turns the last one
// into a GdalFailure.
class QuietErrors {
public:
    QuietErrors();
    ~QuietErrors();
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

    [[noreturn]] static void throw_last(const std::string& what_failed);
};

// A GDALProgressFunc whose argument is a const std::atomic<bool>* (or null): it asks GDAL to stop once the
// flag is set.
int CPL_STDCALL progress_until_cancelled(double complete, const char* message, void* cancel_flag);

} // namespace orvenil::gdal_support
