// A Parquet file of one row group from columns held in memory: each column chunk one data page
// (version 1 header), PLAIN, DELTA_BINARY_PACKED where asked or, where it is smaller,
// dictionary-encoded; statistics in every chunk; the footer's schema, key-value metadata and writer
// name. The bytes go out in order through a sink, so that the file can go to any output. The
// layers each have a file: page_writer (a page), column_writer (a chunk's pages, by type),
// dictionary, statistics, footer_writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "formats/parquet/column_chunk.h"
#include "formats/parquet/parquet_codec.h"
#include "formats/parquet/thrift_compact.h"

// Physical types, numbered as the format numbers them.
enum class ParquetType : std::int32_t {
  kBoolean = 0,
  kInt32 = 1,
  kInt64 = 2,
  kFloat = 4,
  kDouble = 5,
  kByteArray = 6,
};

// What a column's values mean beyond their physical type.
enum class ParquetAnnotation {
  kNone,
  kUint16,                // INT32: INTEGER(16, unsigned), converted type UINT_16
  kTimestampNanosLocal,   // INT64: TIMESTAMP(NANOS), not adjusted to UTC
  kTimestampMicrosUtc,    // INT64: TIMESTAMP(MICROS), adjusted to UTC; converted TIMESTAMP_MICROS
  kTimestampMicrosLocal,  // INT64: TIMESTAMP(MICROS), not adjusted to UTC (a clock's reading)
  kString,                // BYTE_ARRAY: STRING, converted type UTF8
};

// Values of one physical type, in row order; the alternative must match the column's type
// (BOOLEAN: a byte a value, 0 for false; BYTE_ARRAY: views of the bytes).
using ParquetValues =
    std::variant<std::span<const std::int32_t>, std::span<const std::int64_t>,
                 std::span<const float>, std::span<const double>, std::span<const std::uint8_t>,
                 std::span<const std::string_view>>;

struct ParquetColumn {
  std::string name;
  ParquetType type = ParquetType::kInt32;
  ParquetAnnotation annotation = ParquetAnnotation::kNone;
  bool optional = false;  // may hold nulls
  // The values of the rows that are not null, or, with `codes`, a table of 65,536 values.
  ParquetValues values;
  // When not empty: the values are values[codes[k]], one code a non-null row. Coded columns may be
  // dictionary-encoded (the counts of a channel, and their floats from one table). A BYTE_ARRAY
  // column's table may be of any size up to 65,536, its values distinct: it is then the
  // dictionary, always used (a log's name in every row of its file).
  std::span<const std::uint16_t> codes;
  // For an optional column: a byte a row, 0 for null; empty when no row is null.
  std::span<const std::uint8_t> present;
  // INT32 and INT64 values not coded: DELTA_BINARY_PACKED instead of PLAIN, for values that
  // step evenly.
  bool delta = false;
};

// Returns a required column without annotation of `type`, holding `values`; the caller sets the
// rest where it differs.
inline ParquetColumn MakeColumn(std::string name, ParquetType type, ParquetValues values) {
  ParquetColumn column;
  column.name = std::move(name);
  column.type = type;
  column.values = values;
  return column;
}

struct ParquetFile {
  std::int64_t rows = 0;
  std::vector<ParquetColumn> columns;
  std::vector<std::pair<std::string, std::string>> metadata;  // the footer's key-value pairs
  std::string createdBy;
  const ParquetCodec* codec = nullptr;
  bool dictionary = true;  // dictionary-encode coded columns where it is smaller than PLAIN
};

// Buffers and the codec's state, kept between files: a worker's buffers grow to its largest file
// and its codec's library state is made once, on its first page.
struct ParquetScratch {
  std::vector<std::uint8_t> page;
  std::vector<std::uint8_t> compressed;
  std::vector<std::uint16_t> indices;
  std::vector<std::uint16_t> levels;
  std::vector<std::uint16_t> ranks;
  std::vector<std::uint8_t> seen;  // a byte a code, all zero between columns
  ThriftWriter thrift;             // a page header, then the footer
  std::vector<ColumnChunk> chunks;
  CodecContext codecContext;
};

// Receives the file's bytes in order; returns false to stop the writing (the sink keeps its
// reason).
using ParquetSink = std::function<bool(const void* data, std::size_t size)>;

enum class ParquetWriteResult {
  kWritten,
  kInvalid,      // the description does not hold together (values, codes, rows, types)
  kOutOfMemory,  // a buffer or the compression library's memory could not be had
  kSinkFailed,   // the sink returned false
};

// Writes `file` through `sink`. Unless the result is kWritten the sink may have had part of the
// file, which the caller throws away; a description that does not hold together gives kInvalid
// before anything is written (only a page beyond 2 GiB is found later).
ParquetWriteResult WriteParquetFile(const ParquetFile& file, ParquetScratch& scratch,
                                    const ParquetSink& sink);
