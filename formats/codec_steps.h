// The codecs behind compressed_stream.h, one file each; the build picks zstd_codec.cpp where
// libzstd is packaged and zstd_codec_absent.cpp elsewhere. A step compresses `input` into
// `buffer`, handing each full buffer to `sink`, and with `finish` ends the output and makes the
// codec ready for the next. A failed step leaves the codec ready for the next output too.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "formats/compressed_stream.h"

struct GzipCodec;
GzipCodec* MakeGzipCodec();  // null when there is no memory
void FreeGzipCodec(GzipCodec* codec);
bool GzipStep(GzipCodec& codec, std::string_view input, bool finish, std::span<char> buffer,
              const CompressedSink& sink, std::string& reason);

struct ZstdCodec;
bool ZstdAvailable();
ZstdCodec* MakeZstdCodec();  // null when there is no memory or no zstd
void FreeZstdCodec(ZstdCodec* codec);
bool ZstdStep(ZstdCodec& codec, std::string_view input, bool finish, std::span<char> buffer,
              const CompressedSink& sink, std::string& reason);
