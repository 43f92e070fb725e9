/*
 * Finds a codec of this build by its exact name, else null.
 */
#include "formats/parquet/parquet_codec.h"

const ParquetCodec* FindParquetCodec(std::string_view name) {
  for (const ParquetCodec* codec : ParquetCodecs()) {
    if (codec->name == name) {
      return codec;
    }
  }
  return nullptr;
}
