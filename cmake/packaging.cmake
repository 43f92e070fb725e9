# Packages of what `cmake --install` puts in the prefix: a .deb and a .tar.gz on Linux, a .zip for
# Windows. `cpack --preset package` (or `cmake --workflow --preset package`) writes them to
# build/<preset>/packages. The .deb's dependencies come from dpkg-shlibdeps (Debian's dpkg-dev).

# The licence and release notes travel with every package, in Debian's formats.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(NOT WIN32)
  tezconv_install_gzipped(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${CMAKE_INSTALL_DOCDIR})
endif()

# The Python module is a package of its own, python3-tezconv, with the same licence and changelog
# (the changelog compressed above, at the top of the build tree).
if(TARGET tezconv_python)
  set(tezconv_python_doc ${CMAKE_INSTALL_DATAROOTDIR}/doc/python3-tezconv)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${tezconv_python_doc}
          COMPONENT python)
  if(NOT WIN32)
    install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${tezconv_python_doc}
            COMPONENT python)
  endif()
endif()

set(CPACK_PACKAGE_NAME tezconv)
set(CPACK_PACKAGE_VENDOR "tezconv developers")
set(CPACK_PACKAGE_CONTACT "tezconv developers <dev@tezconv.invalid>")
# Each .deb's description begins with its own summary line: CPack's common summary is left to its
# default, which it does not put before a component's description.
set(tezconv_summary "convert sample logs of a 24-channel device to CSV, Parquet or NetCDF")
# Debian wraps nothing: lines of at most 80 columns, paragraphs apart by a line of one dot.
set(CPACK_PACKAGE_DESCRIPTION
    "tezconv reads the binary sample logs of a 24-channel measuring device
(60,000 samples of two modules of twelve 12-bit channels) and writes them as
CSV, Parquet or NetCDF-4 files.
.
With no arguments it asks on the console for a log, a module and a channel,
and writes that channel's engineering values and raw counts into two
fixed-layout files, the slots. Its commands serve scripts: convert turns any
number of logs into CSV files (plain, or compressed with gzip or zstd as they
are written), the dialogue's slot files, Parquet files (typed columns with
statistics, compressed with zstd, snappy or gzip) or NetCDF-4 files with the
CF conventions; info reports each log's completeness and channel statistics
as a table or as JSON Lines, and plot draws a quick-look SVG sheet of a log's
channels.
.
The package also holds make_sample_log, which writes a sample log to try
tezconv on.")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# tezconv links the C++ runtime in, so only dpkg-shlibdeps knows what the binaries still need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# One .deb per component: tezconv (the programs and documents) and python3-tezconv; the archives
# hold both.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_TEZCONV_PACKAGE_NAME tezconv)
set(CPACK_COMPONENT_TEZCONV_DESCRIPTION "${tezconv_summary}\n${CPACK_PACKAGE_DESCRIPTION}")
if(TARGET tezconv_python)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-tezconv)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
  # The module is built for one Python 3 minor version; numpy holds its arrays.
  math(EXPR tezconv_python_minor_next "${TEZCONV_PYTHON_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= 3.${TEZCONV_PYTHON_MINOR}), python3 (<< 3.${tezconv_python_minor_next}), python3-numpy")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS python3-pandas)
  set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-dask, python3-distributed, python3-xarray")
  set(CPACK_COMPONENT_PYTHON_DESCRIPTION "read sample logs of a 24-channel measuring device in Python
The Python 3 module tezconv reads the binary sample logs of a 24-channel
measuring device exactly as the program tezconv does: the same checks of a
log, the same engineering values and the figures of tezconv info.
.
A log's counts and values come as numpy arrays (the counts without a copy),
and as a pandas DataFrame with the columns of tezconv's CSV, optionally with
the samples' times; a folder of logs as one DataFrame, read on threads, or as
a Dask DataFrame; a log as an xarray Dataset (engine \"tezconv\"). Reading
releases the interpreter's lock, so threads and Dask workers read logs at once.")
endif()
# libnetcdf is loaded by its soname when -f netcdf is asked for, so dpkg-shlibdeps cannot see it:
# libnetcdf.so.19 is Debian's libnetcdf19.
if(TEZ_NETCDF_SONAME MATCHES "^lib(.+)\\.so\\.([0-9]+)$")
  set(CPACK_DEBIAN_TEZCONV_PACKAGE_RECOMMENDS "lib${CMAKE_MATCH_1}${CMAKE_MATCH_2}")
endif()
include(CPack)
