#include "formats/compressed_stream.h"

#include <new>
#include <vector>

#include "compression/gzip_stream.h"
#include "compression/zstd_stream.h"

namespace {

// What the codecs hand over at a time: large enough that a sink's writes stay few.
constexpr std::size_t kBufferBytes = std::size_t{128} * 1024;
// Level 4, measured on this program's CSV files: within 7% of gzip -6's size at a quarter of its
// time; level 1 is faster still but a fifth larger.
constexpr int kGzipLevel = 4;
// Level 1, measured on this program's CSV files: gzip -6's size in a tenth of its time; the
// levels above it are slower for a percent or two less, the negative ones no faster here.
constexpr int kZstdLevel = 1;

}  // namespace

struct CompressorState {
  GzipStreamPtr gzip;
  ZstdStreamPtr zstd;
  std::vector<char> buffer;
};

void CompressorStateDelete::operator()(CompressorState* state) const {
  delete state;
}

bool CompressionAvailable(Compression codec) {
  return codec != Compression::kZstd || ZstdAvailable();
}

namespace {

// The codecs of --compress, gzip first: their names and their files' endings.
struct CodecNaming {
  Compression codec;
  std::string_view name;
  std::string_view ending;
};
constexpr CodecNaming kNamings[] = {
    {Compression::kGzip, "gzip", ".gz"},
    {Compression::kZstd, "zstd", ".zst"},
};

const CodecNaming* NamingOf(Compression codec) {
  for (const CodecNaming& naming : kNamings) {
    if (naming.codec == codec) {
      return &naming;
    }
  }
  return nullptr;
}

}  // namespace

std::vector<Compression> AvailableCompressions() {
  std::vector<Compression> codecs;
  for (const CodecNaming& naming : kNamings) {
    if (CompressionAvailable(naming.codec)) {
      codecs.push_back(naming.codec);
    }
  }
  return codecs;
}

std::string CompressionNames() {
  std::string names;
  for (const Compression codec : AvailableCompressions()) {
    names += names.empty() ? "" : "|";
    names += CompressionName(codec);
  }
  return names;
}

std::string_view CompressionName(Compression codec) {
  const CodecNaming* naming = NamingOf(codec);
  return naming != nullptr ? naming->name : "none";
}

Compression CompressionNamed(std::string_view name) {
  for (const CodecNaming& naming : kNamings) {
    if (naming.name == name) {
      return naming.codec;
    }
  }
  return Compression::kNone;
}

std::string_view CompressionEnding(Compression codec) {
  const CodecNaming* naming = NamingOf(codec);
  return naming != nullptr ? naming->ending : "";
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
    state.gzip = MakeGzipStream(kGzipLevel, GzipHeader::kThisSystem);
  } else if (codec == Compression::kZstd) {
    // The checksum is what the zstd program writes too: a frame cut short or damaged is told.
    state.zstd = MakeZstdStream(kZstdLevel, true);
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
  // An empty chunk succeeds without reaching the codec. Finishing also passes empty input but does
  // reach it, so an output of no bytes still gets its header and trailer.
  return chunk.empty() || Step(compressor, chunk, false, sink, reason);
}

bool FinishCompressedOutput(Compressor& compressor, const CompressedSink& sink,
                            std::string& reason) {
  return Step(compressor, {}, true, sink, reason);
}
