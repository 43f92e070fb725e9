// The build for a platform without a packaged libzstd: zstd is refused on the command line and
// left out of the Parquet codecs, so none of these is ever asked to compress.
#include "compression/zstd_stream.h"

void ZstdStreamFree::operator()(ZstdStream* /*stream*/) const {}

bool ZstdAvailable() {
  return false;
}

ZstdStreamPtr MakeZstdStream(int /*level*/, bool /*checksum*/) {
  return nullptr;
}

bool ZstdStep(ZstdStream& /*stream*/, std::string_view /*input*/, bool /*finish*/,
              std::span<char> /*buffer*/, const CompressedSink& /*sink*/, std::string& reason) {
  reason = "zstd is not in this build";
  return false;
}

bool ZstdWhole(ZstdStream& /*stream*/, std::span<const std::uint8_t> /*input*/,
               std::vector<std::uint8_t>& /*out*/) {
  return false;
}
