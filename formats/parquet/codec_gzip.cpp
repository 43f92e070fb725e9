#include <zlib.h>

#include <climits>

#include "formats/parquet/codecs.h"

namespace {

// zlib's default level: the next ones cost twice the time for a few bytes less.
constexpr int kGzipLevel = 6;
// 15 bits of window, plus 16: a gzip member (header and CRC), which is Parquet's GZIP.
constexpr int kGzipWindowBits = 15 + 16;

bool CompressGzip(std::span<const std::uint8_t> input, std::vector<std::uint8_t>& out,
                  CodecContext& /*context*/) {
  if (input.size() > UINT_MAX / 2) {
    return false;
  }
  z_stream stream{};
  if (deflateInit2(&stream, kGzipLevel, Z_DEFLATED, kGzipWindowBits, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    return false;
  }
  // The gzip header names no system (255), so that every build writes the same bytes.
  gz_header header{};
  header.os = 255;
  if (deflateSetHeader(&stream, &header) != Z_OK) {
    deflateEnd(&stream);
    return false;
  }
  const std::size_t at = out.size();
  const uLong bound = deflateBound(&stream, static_cast<uLong>(input.size()));
  out.resize(at + bound);
  // zlib's interface takes a non-const input it never writes.
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = out.data() + at;
  stream.avail_out = static_cast<uInt>(bound);
  const int result = deflate(&stream, Z_FINISH);
  const std::size_t written = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    out.resize(at);
    return false;
  }
  out.resize(at + written);
  return true;
}

}  // namespace

const ParquetCodec kGzipCodec = {"gzip", 2, CompressGzip};
