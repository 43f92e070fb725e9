// What the footer says of a column chunk, gathered while its pages are written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "formats/parquet/parquet_numbers.h"

// A chunk's least and greatest value in PLAIN form, and its nulls. Eight bytes hold a bound of
// every fixed-width type written.
struct ChunkStatistics {
  bool any = false;
  std::array<std::uint8_t, 8> min{};
  std::array<std::uint8_t, 8> max{};
  std::size_t size = 0;
  std::int64_t nulls = 0;
};

struct ColumnChunk {
  std::int64_t dictionaryOffset = -1;
  std::int64_t dataOffset = 0;
  std::int64_t uncompressed = 0;  // page headers included, as the format counts
  std::int64_t compressed = 0;
  bool dictionary = false;
  std::int32_t encoding = kEncodingPlain;  // the data page's
  ChunkStatistics statistics;
};
