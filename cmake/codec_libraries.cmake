# The compression libraries of the formats, found once for the Parquet writer and for --compress,
# as the targets tez_zlib, tez_zstd and tez_snappy. zlib is packaged for every platform we build
# for, libzstd and libsnappy not for MinGW (there tez_zstd and tez_snappy do not exist). Static
# archives where they are, so that a start resolves no more shared symbols (snappy's shared library
# would bring the C++ runtime's), but Debian's zlib shared, as Debian wants it; the Windows build
# is static throughout.
function(tez_codec_library target header)
  find_library(${target}_library NAMES ${ARGN} REQUIRED)
  find_path(${target}_include ${header} REQUIRED)
  add_library(${target} INTERFACE IMPORTED)
  target_link_libraries(${target} INTERFACE ${${target}_library})
  target_include_directories(${target} SYSTEM INTERFACE ${${target}_include})
endfunction()

if(WIN32)
  tez_codec_library(tez_zlib zlib.h libz.a z)
else()
  tez_codec_library(tez_zlib zlib.h z)
  tez_codec_library(tez_zstd zstd.h libzstd.a zstd)
  tez_codec_library(tez_snappy snappy-c.h libsnappy.a snappy)
endif()
