#include "formats/parquet/codecs.h"

namespace {

// Chosen by measurement on the benchmark's logs and the sample log (see the benchmark's report):
// level 1 is the fastest, and the higher levels save next to nothing on bit-packed counts.
constexpr int kZstdLevel = 1;

bool CompressZstd(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out,
                  CodecContext& context) {
  if (context.zstd == nullptr) {
    context.zstd = MakeZstdStream(kZstdLevel, false);
    if (context.zstd == nullptr) {
      return false;
    }
  }
  return ZstdWhole(*context.zstd, input, out);
}

}  // namespace

const ParquetCodec kZstdCodec = {"zstd", 6, CompressZstd};
