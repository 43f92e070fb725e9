#include "formats/compressed_stream.h"

#include <new>
#include <vector>

#include "formats/codec_steps.h"

namespace {

// What the codecs hand over at a time: large enough that a sink's writes stay few.
constexpr std::size_t kBufferBytes = std::size_t{128} * 1024;

}  // namespace

struct CompressorState {
  GzipCodec* gzip = nullptr;
  ZstdCodec* zstd = nullptr;
  std::vector<char> buffer;
};

void CompressorStateDelete::operator()(CompressorState* state) const {
  FreeGzipCodec(state->gzip);
  FreeZstdCodec(state->zstd);
  delete state;
}

bool CompressionAvailable(Compression codec) {
  return codec != Compression::kZstd || ZstdAvailable();
}

std::string_view CompressionName(Compression codec) {
  switch (codec) {
    case Compression::kGzip:
      return "gzip";
    case Compression::kZstd:
      return "zstd";
    case Compression::kNone:
      break;
  }
  return "none";
}

Compression CompressionNamed(std::string_view name) {
  return name == "gzip"   ? Compression::kGzip
         : name == "zstd" ? Compression::kZstd
                          : Compression::kNone;
}

std::string_view CompressionEnding(Compression codec) {
  switch (codec) {
    case Compression::kGzip:
      return ".gz";
    case Compression::kZstd:
      return ".zst";
    case Compression::kNone:
      break;
  }
  return "";
}

bool MakeCompressor(Compression codec, Compressor& compressor) {
  compressor = Compressor{};
  try {
    compressor.state.reset(new CompressorState);
    compressor.state->buffer.resize(kBufferBytes);
  } catch (const std::bad_alloc&) {
    compressor.state.reset();
    return false;
  }
  CompressorState& state = *compressor.state;
  if (codec == Compression::kGzip) {
    state.gzip = MakeGzipCodec();
  } else if (codec == Compression::kZstd) {
    state.zstd = MakeZstdCodec();
  }
  if (state.gzip == nullptr && state.zstd == nullptr) {
    compressor.state.reset();
    return false;
  }
  compressor.codec = codec;
  return true;
}

namespace {

bool Step(Compressor& compressor, std::string_view input, bool finish, const CompressedSink& sink,
          std::string& reason) {
  CompressorState& state = *compressor.state;
  if (state.gzip != nullptr) {
    return GzipStep(*state.gzip, input, finish, state.buffer, sink, reason);
  }
  return ZstdStep(*state.zstd, input, finish, state.buffer, sink, reason);
}

}  // namespace

bool CompressChunk(Compressor& compressor, std::string_view chunk, const CompressedSink& sink,
                   std::string& reason) {
  return chunk.empty() || Step(compressor, chunk, false, sink, reason);
}

bool FinishCompressedOutput(Compressor& compressor, const CompressedSink& sink,
                            std::string& reason) {
  return Step(compressor, {}, true, sink, reason);
}
