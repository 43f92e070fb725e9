#include "formats/parquet/codecs.h"

namespace {

// zlib's default level: the next ones cost twice the time for a few bytes less.
constexpr int kGzipLevel = 6;

// Parquet's GZIP is a gzip member; its header names no system, so that every build writes the
// same bytes.
bool CompressGzip(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out,
                  CodecContext& context) {
  if (context.gzip == nullptr) {
    context.gzip = MakeGzipStream(kGzipLevel, GzipHeader::kNoSystem);
    if (context.gzip == nullptr) {
      return false;
    }
  }
  return GzipWhole(*context.gzip, input, out);
}

}  // namespace

const ParquetCodec kGzipCodec = {"gzip", 2, CompressGzip};
