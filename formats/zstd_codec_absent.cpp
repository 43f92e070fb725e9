// The build for a platform without a packaged libzstd: zstd is refused on the command line, so
// none of these is ever asked to compress.
#include "formats/codec_steps.h"

bool ZstdAvailable() {
  return false;
}

ZstdCodec* MakeZstdCodec() {
  return nullptr;
}

void FreeZstdCodec(ZstdCodec*) {}

bool ZstdStep(ZstdCodec&, std::string_view, bool, std::span<char>, const CompressedSink&,
              std::string& reason) {
  reason = "zstd is not in this build";
  return false;
}
