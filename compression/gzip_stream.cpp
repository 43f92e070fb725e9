/*
 * Drives one zlib deflate state that turns out gzip members back to back. MakeGzipStream sets the
 * state up and passes it through Restart, which GzipStep and GzipWhole call again when a member
 * ends or fails, so the next one finds a reset state with its header in place. A member begun in
 * steps must be finished before GzipWhole gets the same stream, because both continue whatever
 * member is open.
 */
#include "compression/gzip_stream.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <new>

namespace {

// 15 bits of window, plus 16 for a gzip header and trailer instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;

}  // namespace

struct GzipStream {
  z_stream stream{};
  bool noSystem = false;
  // zlib keeps a pointer to the header until the member's header is out.
  gz_header header{};
};

void GzipStreamFree::operator()(GzipStream* stream) const {
  deflateEnd(&stream->stream);
  delete stream;
}

namespace {

// Ends the member begun, if any, and begins the next one.
bool Restart(GzipStream& gzip) {
  if (deflateReset(&gzip.stream) != Z_OK) {
    return false;
  }
  if (gzip.noSystem) {
    // A zeroed header carries no name and no time, so only the compressed data and the level shape
    // the bytes.
    gzip.header = gz_header{};
    gzip.header.os = 255;
    return deflateSetHeader(&gzip.stream, &gzip.header) == Z_OK;
  }
  return true;
}

}  // namespace

GzipStreamPtr MakeGzipStream(int level, GzipHeader header) {
  auto* made = new (std::nothrow) GzipStream;
  if (made == nullptr) {
    return nullptr;
  }
  if (deflateInit2(&made->stream, level, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    // A plain delete, since a failed deflateInit2 leaves no state for deflateEnd; from here on
    // GzipStreamFree does both.
    delete made;
    return nullptr;
  }
  GzipStreamPtr gzip(made);
  gzip->noSystem = header == GzipHeader::kNoSystem;
  if (!Restart(*gzip)) {
    return nullptr;
  }
  return gzip;
}

bool GzipStep(GzipStream& gzip, std::string_view input, bool finish, std::span<char> buffer,
              const CompressedSink& sink, std::string& reason) {
  z_stream& stream = gzip.stream;
  // avail_in is a uInt. Where that has 32 bits, 5 GiB goes in as 4294967295 bytes without a flush,
  // then 1073741825 with Z_FINISH.
  constexpr std::size_t kInputMax = std::numeric_limits<uInt>::max();
  for (;;) {
    const std::size_t taken = std::min(input.size(), kInputMax);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(taken);
    const bool last = finish && taken == input.size();
    int status = Z_OK;
    // A full buffer may hide more pending output: 150 bytes through a buffer of 64 leave as 64, 64
    // and 22.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
      stream.avail_out = static_cast<uInt>(buffer.size());
      status = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      // Z_BUF_ERROR is let through: it only says that the previous call filled the buffer exactly
      // and nothing was left to write.
      if (status == Z_STREAM_ERROR) {
        Restart(gzip);
        reason = "gzip: the compressor failed";
        return false;
      }
      const std::size_t made = buffer.size() - stream.avail_out;
      if (made != 0 && !sink(std::string_view(buffer.data(), made), reason)) {
        Restart(gzip);
        return false;
      }
    } while (stream.avail_out == 0 || (last && status != Z_STREAM_END));
    input.remove_prefix(taken);
    if (input.empty()) {
      break;
    }
  }
  if (finish && !Restart(gzip)) {
    reason = "gzip: the compressor failed";
    return false;
  }
  return true;
}

bool GzipWhole(GzipStream& gzip, std::span<const std::uint8_t> input,
               std::vector<std::uint8_t>& out) {
  // deflateBound's count must fit zlib's 32 bits too.
  if (input.size() > UINT_MAX / 2) {
    return false;
  }
  z_stream& stream = gzip.stream;
  const std::size_t at = out.size();
  const uLong bound = deflateBound(&stream, static_cast<uLong>(input.size()));
  out.resize(at + bound);
  // zlib's interface takes a non-const input it never writes.
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = out.data() + at;
  stream.avail_out = static_cast<uInt>(bound);
  const int result = deflate(&stream, Z_FINISH);
  // Read before Restart, which sets total_out back to zero.
  const std::size_t written = stream.total_out;
  const bool restarted = Restart(gzip);
  if (result != Z_STREAM_END || !restarted) {
    out.resize(at);
    return false;
  }
  out.resize(at + written);
  return true;
}
