#include <snappy-c.h>

#include "formats/parquet/codecs.h"

namespace {

// Parquet's SNAPPY is snappy's raw format, without the framing of its streams.
bool CompressSnappy(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out,
                    CodecContext& /*context*/) {
  const std::size_t at = out.size();
  std::size_t size = snappy_max_compressed_length(input.size());
  out.resize(at + size);
  if (snappy_compress(reinterpret_cast<const char*>(input.data()), input.size(),
                      reinterpret_cast<char*>(out.data() + at), &size) != SNAPPY_OK) {
    out.resize(at);
    return false;
  }
  out.resize(at + size);
  return true;
}

}  // namespace

const ParquetCodec kSnappyCodec = {"snappy", 1, CompressSnappy};
