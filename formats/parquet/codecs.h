// The codecs one by one, each in its own file (codec_<name>.cpp) linked only where its library is;
// the table files list those of a build.
#pragma once

#include "formats/parquet/parquet_codec.h"

extern const ParquetCodec kZstdCodec;
extern const ParquetCodec kSnappyCodec;
extern const ParquetCodec kGzipCodec;
extern const ParquetCodec kUncompressedCodec;
