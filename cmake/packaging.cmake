# Packages of what `cmake --install` puts in bin/: a .deb and a .tar.gz on Linux, a .zip for
# Windows. `cpack --preset package` (or `cmake --workflow --preset package`) writes them to
# build/<preset>/packages.
set(CPACK_PACKAGE_NAME tezconv)
set(CPACK_PACKAGE_VENDOR "tezconv developers")
set(CPACK_PACKAGE_CONTACT "tezconv developers <tezconv@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Converts one channel of a 24-channel sample log into two fixed-layout text files")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Written out rather than found by dpkg-shlibdeps, which the build machines need not have.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
include(CPack)
