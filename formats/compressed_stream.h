// A compressed output made as its bytes come: each chunk given is compressed and what the codec
// has ready goes to a sink, so that no more than the codec's window and one buffer are ever held,
// however long the output. gzip writes one .gz member (RFC 1952, as gzip and zcat read it), zstd
// one frame whose content size is left unknown (as zstd -dc reads it). A compressor is made once
// and serves one output after another on one thread.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compression/step_sink.h"

enum class Compression { kNone, kGzip, kZstd };

struct CompressorState;
struct CompressorStateDelete {
  void operator()(CompressorState* state) const;
};

struct Compressor {
  Compression codec = Compression::kNone;
  std::unique_ptr<CompressorState, CompressorStateDelete> state;
};

// Returns whether this build can write `codec` (zstd is left out where its library is not
// packaged, the Windows build).
bool CompressionAvailable(Compression codec);

// Returns the codecs this build can write, gzip first.
std::vector<Compression> AvailableCompressions();

// Returns the names of AvailableCompressions() between '|', as --compress takes them: "gzip|zstd".
std::string CompressionNames();

// Returns the name of `codec` as --compress takes it and the ending of its files: "gzip" / ".gz",
// "zstd" / ".zst".
std::string_view CompressionName(Compression codec);
// Returns the codec named `name` as --compress takes it; kNone for any other.
Compression CompressionNamed(std::string_view name);
std::string_view CompressionEnding(Compression codec);

// Makes `compressor` for `codec` (gzip or zstd, available) at the level this program chose for it.
// Returns false, holding nothing, when there is no memory for it. Throws nothing.
bool MakeCompressor(Compression codec, Compressor& compressor);

// Compresses `chunk` as the next bytes of the output begun by the first call after
// MakeCompressor or FinishCompressedOutput, handing what is ready to `sink`. Returns false with a
// reason; the output is then lost and the next call begins another.
bool CompressChunk(Compressor& compressor, std::string_view chunk, const CompressedSink& sink,
                   std::string& reason);

// Ends the output (an output of no bytes too), handing its last bytes to `sink`. Returns false
// with a reason. Either way the next chunk begins another output.
bool FinishCompressedOutput(Compressor& compressor, const CompressedSink& sink,
                            std::string& reason);
