#include <zstd.h>

#include "formats/parquet/codecs.h"

namespace {

// Chosen by measurement on the benchmark's logs and the sample log (see the benchmark's report):
// level 1 is the fastest, and the higher levels save next to nothing on bit-packed counts.
constexpr int kZstdLevel = 1;

void FreeContext(void* state) {
  ZSTD_freeCCtx(static_cast<ZSTD_CCtx*>(state));
}

bool CompressZstd(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out,
                  CodecContext& context) {
  // One context for every page of a worker: making one costs more than a small page's compression.
  if (!context.state) {
    ZSTD_CCtx* made = ZSTD_createCCtx();
    if (made == nullptr) {
      return false;
    }
    context.state = {made, FreeContext};
  }
  const std::size_t at = out.size();
  out.resize(at + ZSTD_compressBound(input.size()));
  const std::size_t size =
      ZSTD_compressCCtx(static_cast<ZSTD_CCtx*>(context.state.get()), out.data() + at,
                        out.size() - at, input.data(), input.size(), kZstdLevel);
  if (ZSTD_isError(size) != 0) {
    out.resize(at);
    return false;
  }
  out.resize(at + size);
  return true;
}

}  // namespace

const ParquetCodec kZstdCodec = {"zstd", 6, CompressZstd};
