#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>

#include "formats/codec_steps.h"

namespace {

// Level 4, measured on this program's CSV files: within 7% of gzip -6's size at a quarter of its
// time; level 1 is faster still but a fifth larger.
constexpr int kGzipLevel = 4;
// 15 bits of window, plus 16 for a gzip header and trailer instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;

}  // namespace

struct GzipCodec {
  z_stream stream{};
};

GzipCodec* MakeGzipCodec() {
  auto* codec = new (std::nothrow) GzipCodec;
  if (codec == nullptr) {
    return nullptr;
  }
  if (deflateInit2(&codec->stream, kGzipLevel, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    delete codec;
    return nullptr;
  }
  return codec;
}

void FreeGzipCodec(GzipCodec* codec) {
  if (codec != nullptr) {
    deflateEnd(&codec->stream);
    delete codec;
  }
}

bool GzipStep(GzipCodec& codec, std::string_view input, bool finish, std::span<char> buffer,
              const CompressedSink& sink, std::string& reason) {
  z_stream& stream = codec.stream;
  constexpr std::size_t kInputMax = std::numeric_limits<uInt>::max();
  for (;;) {
    const std::size_t taken = std::min(input.size(), kInputMax);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(taken);
    const bool last = finish && taken == input.size();
    int status = Z_OK;
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = static_cast<uInt>(buffer.size());
      status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) {
        deflateReset(&stream);
        reason = "gzip: the compressor failed";
        return false;
      }
      const std::size_t made = buffer.size() - stream.avail_out;
      if (made != 0 && !sink(std::string_view(buffer.data(), made), reason)) {
        deflateReset(&stream);
        return false;
      }
    } while (stream.avail_out == 0 || (last && status != Z_STREAM_END));
    input.remove_prefix(taken);
    if (input.empty()) {
      break;
    }
  }
  if (finish) {
    deflateReset(&stream);
  }
  return true;
}
