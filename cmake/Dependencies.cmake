# Finds the libraries once and gives each an orvenil:: target, so that the Debian packages (pkg-config)
# and the vcpkg ports on Windows (CMake config files) serve the same build.
find_package(PkgConfig QUIET)

find_package(EXPAT REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)

find_package(uchardet CONFIG QUIET)
if(TARGET uchardet::libuchardet)
  add_library(orvenil::uchardet ALIAS uchardet::libuchardet)
else()
  pkg_check_modules(UCHARDET REQUIRED IMPORTED_TARGET uchardet)
  add_library(orvenil::uchardet ALIAS PkgConfig::UCHARDET)
endif()

# GDAL grids, contours and writes the lake bottom; only orvenil_contours links it. Debian and vcpkg both ship a
# GDALConfig.cmake; CMake's own FindGDAL serves where neither does.
find_package(GDAL CONFIG QUIET)
if(NOT TARGET GDAL::GDAL)
  find_package(GDAL REQUIRED)
endif()
add_library(orvenil::gdal ALIAS GDAL::GDAL)

if(ORVENIL_BUILD_GUI)
  find_package(Qt6 6.4 REQUIRED COMPONENTS Core Concurrent Gui Widgets SerialPort PrintSupport Test)
  find_package(QCustomPlotQt6 CONFIG QUIET)
  if(TARGET QCustomPlotQt6::QCustomPlotQt6)
    add_library(orvenil::qcustomplot ALIAS QCustomPlotQt6::QCustomPlotQt6)
  else()
    find_package(unofficial-qcustomplot CONFIG REQUIRED)
    add_library(orvenil::qcustomplot ALIAS unofficial::qcustomplot::qcustomplot)
  endif()
endif()

if(ORVENIL_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # PCRE2 is the tests' oracle for the pattern reader's own scanners; the program does not use it.
  find_package(PCRE2 CONFIG QUIET COMPONENTS 8BIT)
  if(TARGET PCRE2::8BIT)
    add_library(orvenil::pcre2 ALIAS PCRE2::8BIT)
  else()
    pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
    add_library(orvenil::pcre2 ALIAS PkgConfig::PCRE2)
  endif()
endif()
if(ORVENIL_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

# One library per folder, from the sources in it.
function(orvenil_library target folder)
  file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
endfunction()
