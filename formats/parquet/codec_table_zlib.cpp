#include <array>

#include "formats/parquet/codecs.h"

namespace {

// Where zlib is the only codec library (the MinGW build), gzip is the default.
const std::array<const ParquetCodec*, 2> kCodecs = {&kGzipCodec, &kUncompressedCodec};

}  // namespace

std::span<const ParquetCodec* const> ParquetCodecs() {
  return kCodecs;
}
