/*
 * Lists four codecs, zstd first, by address, so the table needs none of them initialised before
 * it.
 */
#include <array>

#include "formats/parquet/codecs.h"

namespace {

const std::array<const ParquetCodec*, 4> kCodecs = {&kZstdCodec, &kSnappyCodec, &kGzipCodec,
                                                    &kUncompressedCodec};

}  // namespace

std::span<const ParquetCodec* const> ParquetCodecs() {
  return kCodecs;
}
