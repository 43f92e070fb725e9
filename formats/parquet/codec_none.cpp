/*
 * Appends the input unchanged after what out already holds, for pages left uncompressed.
 */
#include "formats/parquet/codecs.h"

namespace {

bool Store(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out,
           CodecContext& /*context*/) {
  out.insert(out.end(), input.begin(), input.end());
  return true;
}

}  // namespace

const ParquetCodec kUncompressedCodec = {"none", 0, Store};
