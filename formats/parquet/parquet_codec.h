// The compression codecs of Parquet pages that this build has: zstd, snappy, gzip and none where
// Debian's libraries are, gzip and none in the Windows build (MinGW has zlib only). CMake picks
// the table file that lists them, so a codec missing from a build is an unknown name there.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "compression/gzip_stream.h"
#include "compression/zstd_stream.h"

// The libraries' state kept from page to page, made on first use: making a context or a deflate
// stream costs more than a small page's compression.
struct CodecContext {
  GzipStreamPtr gzip;
  ZstdStreamPtr zstd;
};

struct ParquetCodec {
  std::string_view name;  // as the command line takes it: "zstd", "snappy", "gzip", "none"
  std::int32_t id = 0;    // the format's CompressionCodec number
  // Appends `input` compressed to `out`; returns false when the library fails (out of memory).
  bool (*compress)(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out,
                   CodecContext& context) = nullptr;
};

// Returns the codecs of this build, the default first.
std::span<const ParquetCodec* const> ParquetCodecs();

// Returns the codec named `name`, or nullptr when this build has none of that name.
const ParquetCodec* FindParquetCodec(std::string_view name);
