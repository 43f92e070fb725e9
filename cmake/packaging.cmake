# Packages of what `cmake --install` puts in the prefix: a .deb and a .tar.gz on Linux, a .zip for
# Windows. `cpack --preset package` (or `cmake --workflow --preset package`) writes them to
# build/<preset>/packages. The .deb's dependencies come from dpkg-shlibdeps (Debian's dpkg-dev).

# The licence and release notes travel with every package, in Debian's formats.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(NOT WIN32)
  tezconv_install_gzipped(${CMAKE_CURRENT_LIST_DIR}/debian/changelog ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME tezconv)
set(CPACK_PACKAGE_VENDOR "tezconv developers")
set(CPACK_PACKAGE_CONTACT "tezconv developers <dev@tezconv.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert sample logs of a 24-channel measuring device into text")
# Debian wraps nothing: lines of at most 80 columns, paragraphs apart by a line of one dot.
set(CPACK_PACKAGE_DESCRIPTION
    "tezconv reads the binary sample logs of a 24-channel measuring device
(60,000 samples of two modules of twelve 12-bit channels) and writes them as
text.
.
With no arguments it asks on the console for a log, a module and a channel,
and writes that channel's engineering values and raw counts into two
fixed-layout files. Its commands serve scripts: convert turns any number of
logs into CSV files or into the dialogue's files, info reports each log's
completeness and channel statistics as a table or as JSON Lines, and plot
draws a quick-look SVG sheet of a log's channels.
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
include(CPack)
