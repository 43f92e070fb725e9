// zlib's deflate writing gzip members (RFC 1952, as gzip and zcat read them). A stream is made
// once and serves one member after another on one thread, either fed in steps or given a whole
// buffer at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compression/step_sink.h"

struct GzipStream;
struct GzipStreamFree {
  void operator()(GzipStream* stream) const;
};
using GzipStreamPtr = std::unique_ptr<GzipStream, GzipStreamFree>;

enum class GzipHeader {
  kThisSystem,  // zlib's own header, naming the system it was built for
  kNoSystem,    // a header naming no system (255), the same bytes from every build
};

// Returns a stream at deflate's `level` (1-9), or null when there is no memory.
GzipStreamPtr MakeGzipStream(int level, GzipHeader header);

// Compresses `input` into `buffer`, handing each full buffer to `sink`; with `finish` ends the
// member and makes the stream ready for the next. Returns false with a reason; the stream is then
// ready for the next member too.
bool GzipStep(GzipStream& gzip, std::string_view input, bool finish, std::span<char> buffer,
              const CompressedSink& sink, std::string& reason);

// Appends `input` as one whole member to `out`. Returns false when zlib fails (no memory, or an
// input beyond its 32-bit counts), `out` then as it was.
bool GzipWhole(GzipStream& gzip, std::span<const std::uint8_t> input,
               std::vector<std::uint8_t>& out);
