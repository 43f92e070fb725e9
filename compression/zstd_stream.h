// libzstd's compressor: a context made once serves one frame after another on one thread, either
// fed in steps (a frame whose content size is unknown unless one step gave it all, as zstd -dc
// reads it) or given a whole buffer at a time. The Windows build has no libzstd: there nothing is
// made.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compression/step_sink.h"

struct ZstdStream;
struct ZstdStreamFree {
  void operator()(ZstdStream* stream) const;
};
using ZstdStreamPtr = std::unique_ptr<ZstdStream, ZstdStreamFree>;

// Returns whether this build has libzstd.
bool ZstdAvailable();

// Returns a context at zstd's `level`, its stepped frames with a checksum where `checksum`; null
// when there is no memory or no libzstd.
ZstdStreamPtr MakeZstdStream(int level, bool checksum);

// Compresses `input` into `buffer`, handing each full buffer to `sink`; with `finish` ends the
// frame and makes the context ready for the next. Returns false with a reason; the context is
// then ready for the next frame too.
bool ZstdStep(ZstdStream& stream, std::string_view input, bool finish, std::span<char> buffer,
              const CompressedSink& sink, std::string& reason);

// Appends `input` as one whole frame (its content size in its header, no checksum) to `out`.
// Returns false when libzstd fails (no memory), `out` then as it was.
bool ZstdWhole(ZstdStream& stream, std::span<const std::uint8_t> input,
               std::vector<std::uint8_t>& out);
