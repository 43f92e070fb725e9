#include "formats/parquet/parquet_writer.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "formats/parquet/delta_binary_packed.h"
#include "formats/parquet/rle_hybrid.h"
#include "formats/parquet/thrift_compact.h"

// PLAIN is little-endian: the values go out as they lie in memory.
static_assert(std::endian::native == std::endian::little, "the writer copies values as they lie");

namespace {

// The format's numbers.
constexpr std::int32_t kEncodingPlain = 0;
constexpr std::int32_t kEncodingPlainDictionary = 2;
constexpr std::int32_t kEncodingRle = 3;
constexpr std::int32_t kEncodingDeltaBinaryPacked = 5;
constexpr std::int32_t kPageData = 0;
constexpr std::int32_t kPageDictionary = 2;
constexpr std::int32_t kRepetitionRequired = 0;
constexpr std::int32_t kRepetitionOptional = 1;
constexpr std::int32_t kConvertedUint16 = 12;
constexpr std::int16_t kLogicalTimestamp = 8;
constexpr std::int16_t kLogicalInteger = 10;
constexpr std::int16_t kTimeUnitMicros = 2;
constexpr std::int16_t kTimeUnitNanos = 3;
constexpr std::size_t kCodeCount = 65536;

constexpr std::array<std::uint8_t, 4> kMagic = {'P', 'A', 'R', '1'};

// A chunk's least and greatest value in PLAIN form, and its nulls.
struct Statistics {
  bool any = false;
  std::array<std::uint8_t, 8> min{};
  std::array<std::uint8_t, 8> max{};
  std::size_t size = 0;
  std::int64_t nulls = 0;
};

// What the footer says of a written column chunk.
struct Chunk {
  std::int64_t dictionaryOffset = -1;
  std::int64_t dataOffset = 0;
  std::int64_t uncompressed = 0;  // page headers included, as the format counts
  std::int64_t compressed = 0;
  bool dictionary = false;
  std::int32_t encoding = kEncodingPlain;  // the data page's
  Statistics statistics;
};

struct Output {
  const ParquetSink& sink;
  std::int64_t offset = 0;
};

bool Put(Output& out, const void* data, std::size_t size) {
  out.offset += static_cast<std::int64_t>(size);
  return out.sink(data, size);
}

void StartRoot(ThriftWriter& thrift) {
  thrift.bytes.clear();
  thrift.lastField.assign(1, 0);
}

template <typename T>
void AppendPlain(std::vector<std::uint8_t>& out, T value) {
  const std::size_t at = out.size();
  out.resize(at + sizeof value);
  std::memcpy(out.data() + at, &value, sizeof value);
}

template <typename T>
bool IsNan(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::isnan(value);
  } else {
    return false;
  }
}

// Least and greatest of values as they arrive, NaNs left out as the format's order wants.
template <typename T>
struct Range {
  bool any = false;
  T min{};
  T max{};
};

template <typename T>
void Widen(Range<T>& range, T value) {
  if (IsNan(value)) {
    return;
  }
  if (!range.any) {
    range = {true, value, value};
    return;
  }
  range.min = value < range.min ? value : range.min;
  range.max = range.max < value ? value : range.max;
}

template <typename T>
Statistics StatisticsOf(const Range<T>& range, std::int64_t nulls) {
  Statistics statistics;
  statistics.nulls = nulls;
  if (!range.any) {
    return statistics;
  }
  T min = range.min;
  T max = range.max;
  // A zero bound is written as the zero that covers both signs: -0.0 low, +0.0 high.
  if constexpr (std::is_floating_point_v<T>) {
    if (min == 0) {
      min = -T{0};
    }
    if (max == 0) {
      max = T{0};
    }
  }
  statistics.any = true;
  statistics.size = sizeof(T);
  std::memcpy(statistics.min.data(), &min, sizeof min);
  std::memcpy(statistics.max.data(), &max, sizeof max);
  return statistics;
}

// Writes one page: its header, then its body compressed.
ParquetWriteResult PutPage(Output& out, ThriftWriter& thrift, ParquetScratch& scratch,
                           const ParquetFile& file, std::int32_t pageType, std::int32_t values,
                           std::int32_t encoding, Chunk& chunk) {
  scratch.compressed.clear();
  if (!file.codec->compress(scratch.page, scratch.compressed, scratch.codecContext)) {
    return ParquetWriteResult::kOutOfMemory;
  }
  constexpr std::size_t kPageMax = std::numeric_limits<std::int32_t>::max();
  if (scratch.page.size() > kPageMax || scratch.compressed.size() > kPageMax) {
    return ParquetWriteResult::kInvalid;
  }
  StartRoot(thrift);
  PutI32Field(thrift, 1, pageType);
  PutI32Field(thrift, 2, static_cast<std::int32_t>(scratch.page.size()));
  PutI32Field(thrift, 3, static_cast<std::int32_t>(scratch.compressed.size()));
  if (pageType == kPageData) {
    BeginStructField(thrift, 5);
    PutI32Field(thrift, 1, values);
    PutI32Field(thrift, 2, encoding);
    PutI32Field(thrift, 3, kEncodingRle);
    PutI32Field(thrift, 4, kEncodingRle);
    EndStruct(thrift);
  } else {
    BeginStructField(thrift, 7);
    PutI32Field(thrift, 1, values);
    PutI32Field(thrift, 2, encoding);
    EndStruct(thrift);
  }
  EndStruct(thrift);
  const auto header = static_cast<std::int64_t>(thrift.bytes.size());
  chunk.uncompressed += header + static_cast<std::int64_t>(scratch.page.size());
  chunk.compressed += header + static_cast<std::int64_t>(scratch.compressed.size());
  if (!Put(out, thrift.bytes.data(), thrift.bytes.size()) ||
      !Put(out, scratch.compressed.data(), scratch.compressed.size())) {
    return ParquetWriteResult::kSinkFailed;
  }
  return ParquetWriteResult::kWritten;
}

// Appends the definition levels of an optional column to the page: their length in 4 bytes,
// then one bit a row, 1 for a value.
void PutLevels(const ParquetColumn& column, std::int64_t rows, ParquetScratch& scratch) {
  std::vector<std::uint8_t>& page = scratch.page;
  const std::size_t lengthAt = page.size();
  page.resize(lengthAt + 4);
  if (column.present.empty()) {
    PutRleRun(page, 1, static_cast<std::size_t>(rows), 1);
  } else {
    scratch.levels.resize(column.present.size());
    for (std::size_t row = 0; row < column.present.size(); ++row) {
      scratch.levels[row] = column.present[row] != 0 ? 1 : 0;
    }
    PutRleHybrid(page, scratch.levels, 1);
  }
  const auto length = static_cast<std::uint32_t>(page.size() - lengthAt - 4);
  std::memcpy(page.data() + lengthAt, &length, sizeof length);
}

template <typename T>
ParquetWriteResult PutColumn(Output& out, ThriftWriter& thrift, ParquetScratch& scratch,
                             const ParquetFile& file, const ParquetColumn& column,
                             std::span<const T> values, std::int64_t nulls, Chunk& chunk) {
  Range<T> range;
  bool dictionary = false;
  std::uint32_t distinct = 0;
  std::uint32_t largest = 0;  // the largest code present
  if (!column.codes.empty()) {
    // The codes present, in code order, make the dictionary; a code's index is its rank. A byte a
    // code marks them (a store, where a bit would be a read and a write), read back eight at a
    // time and cleared for the next column.
    scratch.seen.resize(kCodeCount);
    std::uint8_t* seen = scratch.seen.data();
    for (const std::uint16_t code : column.codes) {
      seen[code] = 1;
    }
    scratch.ranks.resize(kCodeCount);
    scratch.page.clear();
    for (std::size_t word = 0; word < kCodeCount; word += 8) {
      std::uint64_t marks = 0;
      std::memcpy(&marks, seen + word, sizeof marks);
      if (marks == 0) {
        continue;
      }
      for (std::size_t code = word; code < word + 8; ++code) {
        if (seen[code] != 0) {
          seen[code] = 0;
          scratch.ranks[code] = static_cast<std::uint16_t>(distinct++);
          largest = static_cast<std::uint32_t>(code);
          Widen(range, values[code]);
          AppendPlain(scratch.page, values[code]);
        }
      }
    }
    const std::size_t count = column.codes.size();
    const int width = distinct > 1 ? BitWidthOf(distinct - 1) : 0;
    const std::size_t dictionaryBytes = distinct * sizeof(T) + 1 + (count * width + 7) / 8;
    dictionary = file.dictionary && dictionaryBytes < count * sizeof(T);
    if (dictionary) {
      chunk.dictionary = true;
      chunk.dictionaryOffset = out.offset;
      const ParquetWriteResult written =
          PutPage(out, thrift, scratch, file, kPageDictionary, static_cast<std::int32_t>(distinct),
                  kEncodingPlainDictionary, chunk);
      if (written != ParquetWriteResult::kWritten) {
        return written;
      }
    }
    scratch.page.clear();
    if (column.optional) {
      PutLevels(column, file.rows, scratch);
    }
    if (dictionary) {
      scratch.page.push_back(static_cast<std::uint8_t>(width));
      // When the codes present are 0 to distinct - 1, as every count of a busy 12-bit channel,
      // each code is its own index.
      if (largest + 1 == distinct) {
        PutRleHybrid(scratch.page, column.codes, width);
      } else {
        scratch.indices.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
          scratch.indices[k] = scratch.ranks[column.codes[k]];
        }
        PutRleHybrid(scratch.page, scratch.indices, width);
      }
    } else {
      const std::size_t at = scratch.page.size();
      scratch.page.resize(at + count * sizeof(T));
      std::uint8_t* to = scratch.page.data() + at;
      for (const std::uint16_t code : column.codes) {
        std::memcpy(to, &values[code], sizeof(T));
        to += sizeof(T);
      }
    }
  } else {
    scratch.page.clear();
    if (column.optional) {
      PutLevels(column, file.rows, scratch);
    }
    for (const T value : values) {
      Widen(range, value);
    }
    if constexpr (std::is_integral_v<T>) {
      if (column.delta) {
        chunk.encoding = kEncodingDeltaBinaryPacked;
        PutDeltaBinaryPacked(scratch.page, values);
      }
    }
    if (chunk.encoding == kEncodingPlain) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(values.data());
      scratch.page.insert(scratch.page.end(), bytes, bytes + values.size_bytes());
    }
  }
  if (dictionary) {
    chunk.encoding = kEncodingPlainDictionary;
  }
  chunk.statistics = StatisticsOf(range, nulls);
  chunk.dataOffset = out.offset;
  return PutPage(out, thrift, scratch, file, kPageData, static_cast<std::int32_t>(file.rows),
                 chunk.encoding, chunk);
}

template <typename T>
bool ValuesFit(const ParquetFile& file, const ParquetColumn& column) {
  const auto* values = std::get_if<std::span<const T>>(&column.values);
  if (values == nullptr) {
    return false;
  }
  std::int64_t present = file.rows;
  if (!column.present.empty()) {
    if (!column.optional || static_cast<std::int64_t>(column.present.size()) != file.rows) {
      return false;
    }
    present = 0;
    for (const std::uint8_t flag : column.present) {
      present += flag != 0 ? 1 : 0;
    }
  }
  const std::size_t given = column.codes.empty() ? values->size() : column.codes.size();
  return static_cast<std::int64_t>(given) == present &&
         (column.codes.empty() || values->size() == kCodeCount);
}

// Returns whether the column's type, annotation, values, codes and nulls agree with the rows.
bool ColumnFits(const ParquetFile& file, const ParquetColumn& column) {
  const bool annotationFits =
      column.annotation == ParquetAnnotation::kNone ||
      (column.annotation == ParquetAnnotation::kUint16 && column.type == ParquetType::kInt32) ||
      ((column.annotation == ParquetAnnotation::kTimestampMicrosLocal ||
        column.annotation == ParquetAnnotation::kTimestampNanosLocal) &&
       column.type == ParquetType::kInt64);
  const bool deltaFits =
      !column.delta || (column.codes.empty() &&
                        (column.type == ParquetType::kInt32 || column.type == ParquetType::kInt64));
  if (!annotationFits || !deltaFits) {
    return false;
  }
  switch (column.type) {
    case ParquetType::kInt32:
      return ValuesFit<std::int32_t>(file, column);
    case ParquetType::kInt64:
      return ValuesFit<std::int64_t>(file, column);
    case ParquetType::kFloat:
      return ValuesFit<float>(file, column);
    case ParquetType::kDouble:
      return ValuesFit<double>(file, column);
  }
  return false;
}

template <typename T>
ParquetWriteResult PutTypedColumn(Output& out, ThriftWriter& thrift, ParquetScratch& scratch,
                                  const ParquetFile& file, const ParquetColumn& column,
                                  Chunk& chunk) {
  const std::span<const T> values = std::get<std::span<const T>>(column.values);
  std::int64_t nulls = 0;
  for (const std::uint8_t flag : column.present) {
    nulls += flag == 0 ? 1 : 0;
  }
  return PutColumn(out, thrift, scratch, file, column, values, nulls, chunk);
}

// Writes a column that ColumnFits.
ParquetWriteResult PutAnyColumn(Output& out, ThriftWriter& thrift, ParquetScratch& scratch,
                                const ParquetFile& file, const ParquetColumn& column,
                                Chunk& chunk) {
  switch (column.type) {
    case ParquetType::kInt32:
      return PutTypedColumn<std::int32_t>(out, thrift, scratch, file, column, chunk);
    case ParquetType::kInt64:
      return PutTypedColumn<std::int64_t>(out, thrift, scratch, file, column, chunk);
    case ParquetType::kFloat:
      return PutTypedColumn<float>(out, thrift, scratch, file, column, chunk);
    case ParquetType::kDouble:
      return PutTypedColumn<double>(out, thrift, scratch, file, column, chunk);
  }
  return ParquetWriteResult::kInvalid;
}

void PutSchemaLeaf(ThriftWriter& thrift, const ParquetColumn& column) {
  BeginStruct(thrift);
  PutI32Field(thrift, 1, static_cast<std::int32_t>(column.type));
  PutI32Field(thrift, 3, column.optional ? kRepetitionOptional : kRepetitionRequired);
  PutStringField(thrift, 4, column.name);
  if (column.annotation == ParquetAnnotation::kUint16) {
    PutI32Field(thrift, 6, kConvertedUint16);
    BeginStructField(thrift, 10);
    BeginStructField(thrift, kLogicalInteger);
    PutI8Field(thrift, 1, 16);
    PutBoolField(thrift, 2, false);
    EndStruct(thrift);
    EndStruct(thrift);
  } else if (column.annotation == ParquetAnnotation::kTimestampMicrosLocal ||
             column.annotation == ParquetAnnotation::kTimestampNanosLocal) {
    // No converted type: TIMESTAMP_MICROS would say adjusted to UTC, and nanoseconds have none.
    BeginStructField(thrift, 10);
    BeginStructField(thrift, kLogicalTimestamp);
    PutBoolField(thrift, 1, false);
    BeginStructField(thrift, 2);
    BeginStructField(thrift, column.annotation == ParquetAnnotation::kTimestampMicrosLocal
                                 ? kTimeUnitMicros
                                 : kTimeUnitNanos);
    EndStruct(thrift);
    EndStruct(thrift);
    EndStruct(thrift);
    EndStruct(thrift);
  }
  EndStruct(thrift);
}

void PutStatistics(ThriftWriter& thrift, const Statistics& statistics) {
  BeginStructField(thrift, 12);
  if (statistics.any) {
    const std::span<const std::uint8_t> max(statistics.max.data(), statistics.size);
    const std::span<const std::uint8_t> min(statistics.min.data(), statistics.size);
    // The old max and min too (fields 1 and 2), for readers that know only them: every type
    // written here sorts as signed numbers, the order those fields assume, the unsigned 16-bit
    // counts included.
    PutBinaryField(thrift, 1, max);
    PutBinaryField(thrift, 2, min);
    PutI64Field(thrift, 3, statistics.nulls);
    PutBinaryField(thrift, 5, max);
    PutBinaryField(thrift, 6, min);
    PutBoolField(thrift, 7, true);
    PutBoolField(thrift, 8, true);
  } else {
    PutI64Field(thrift, 3, statistics.nulls);
  }
  EndStruct(thrift);
}

void PutColumnChunk(ThriftWriter& thrift, const ParquetFile& file, const ParquetColumn& column,
                    const Chunk& chunk) {
  BeginStruct(thrift);
  PutI64Field(thrift, 2, chunk.dictionary ? chunk.dictionaryOffset : chunk.dataOffset);
  BeginStructField(thrift, 3);
  PutI32Field(thrift, 1, static_cast<std::int32_t>(column.type));
  const bool levels = column.optional;
  BeginListField(thrift, 2, ThriftType::kI32, levels ? 2 : 1);
  PutZigzag(thrift, chunk.encoding);
  if (levels) {
    PutZigzag(thrift, kEncodingRle);
  }
  BeginListField(thrift, 3, ThriftType::kBinary, 1);
  PutString(thrift, column.name);
  PutI32Field(thrift, 4, file.codec->id);
  PutI64Field(thrift, 5, file.rows);
  PutI64Field(thrift, 6, chunk.uncompressed);
  PutI64Field(thrift, 7, chunk.compressed);
  PutI64Field(thrift, 9, chunk.dataOffset);
  if (chunk.dictionary) {
    PutI64Field(thrift, 11, chunk.dictionaryOffset);
  }
  PutStatistics(thrift, chunk.statistics);
  // How many pages of each kind and encoding: readers learn from it that every data page is
  // dictionary-encoded, without reading them.
  BeginListField(thrift, 13, ThriftType::kStruct, chunk.dictionary ? 2 : 1);
  if (chunk.dictionary) {
    BeginStruct(thrift);
    PutI32Field(thrift, 1, kPageDictionary);
    PutI32Field(thrift, 2, kEncodingPlainDictionary);
    PutI32Field(thrift, 3, 1);
    EndStruct(thrift);
  }
  BeginStruct(thrift);
  PutI32Field(thrift, 1, kPageData);
  PutI32Field(thrift, 2, chunk.encoding);
  PutI32Field(thrift, 3, 1);
  EndStruct(thrift);
  EndStruct(thrift);
  EndStruct(thrift);
}

void PutFooter(ThriftWriter& thrift, const ParquetFile& file, std::span<const Chunk> chunks) {
  StartRoot(thrift);
  PutI32Field(thrift, 1, 1);
  BeginListField(thrift, 2, ThriftType::kStruct, file.columns.size() + 1);
  BeginStruct(thrift);
  PutStringField(thrift, 4, "schema");
  PutI32Field(thrift, 5, static_cast<std::int32_t>(file.columns.size()));
  EndStruct(thrift);
  for (const ParquetColumn& column : file.columns) {
    PutSchemaLeaf(thrift, column);
  }
  PutI64Field(thrift, 3, file.rows);

  BeginListField(thrift, 4, ThriftType::kStruct, 1);
  BeginStruct(thrift);
  BeginListField(thrift, 1, ThriftType::kStruct, file.columns.size());
  std::int64_t uncompressed = 0;
  std::int64_t compressed = 0;
  for (std::size_t k = 0; k < file.columns.size(); ++k) {
    PutColumnChunk(thrift, file, file.columns[k], chunks[k]);
    uncompressed += chunks[k].uncompressed;
    compressed += chunks[k].compressed;
  }
  PutI64Field(thrift, 2, uncompressed);
  PutI64Field(thrift, 3, file.rows);
  PutI64Field(thrift, 5, static_cast<std::int64_t>(kMagic.size()));
  PutI64Field(thrift, 6, compressed);
  PutI16Field(thrift, 7, 0);
  EndStruct(thrift);

  if (!file.metadata.empty()) {
    BeginListField(thrift, 5, ThriftType::kStruct, file.metadata.size());
    for (const auto& [key, value] : file.metadata) {
      BeginStruct(thrift);
      PutStringField(thrift, 1, key);
      PutStringField(thrift, 2, value);
      EndStruct(thrift);
    }
  }
  PutStringField(thrift, 6, file.createdBy);
  // Each column's statistics are in its type's own order (TypeDefinedOrder), which is what lets
  // readers trust min_value and max_value.
  BeginListField(thrift, 7, ThriftType::kStruct, file.columns.size());
  for (std::size_t k = 0; k < file.columns.size(); ++k) {
    BeginStruct(thrift);
    BeginStructField(thrift, 1);
    EndStruct(thrift);
    EndStruct(thrift);
  }
  EndStruct(thrift);
}

ParquetWriteResult WriteFile(const ParquetFile& file, ParquetScratch& scratch,
                             const ParquetSink& sink) {
  if (file.codec == nullptr || file.rows < 0 ||
      file.rows > std::numeric_limits<std::int32_t>::max()) {
    return ParquetWriteResult::kInvalid;
  }
  for (const ParquetColumn& column : file.columns) {
    if (!ColumnFits(file, column)) {
      return ParquetWriteResult::kInvalid;
    }
  }
  Output out{sink};
  if (!Put(out, kMagic.data(), kMagic.size())) {
    return ParquetWriteResult::kSinkFailed;
  }
  ThriftWriter thrift;
  std::vector<Chunk> chunks(file.columns.size());
  for (std::size_t k = 0; k < file.columns.size(); ++k) {
    const ParquetWriteResult written =
        PutAnyColumn(out, thrift, scratch, file, file.columns[k], chunks[k]);
    if (written != ParquetWriteResult::kWritten) {
      return written;
    }
  }
  PutFooter(thrift, file, chunks);
  const auto length = static_cast<std::uint32_t>(thrift.bytes.size());
  std::array<std::uint8_t, 4> lengthBytes{};
  std::memcpy(lengthBytes.data(), &length, sizeof length);
  if (!Put(out, thrift.bytes.data(), thrift.bytes.size()) ||
      !Put(out, lengthBytes.data(), lengthBytes.size()) ||
      !Put(out, kMagic.data(), kMagic.size())) {
    return ParquetWriteResult::kSinkFailed;
  }
  return ParquetWriteResult::kWritten;
}

}  // namespace

ParquetWriteResult WriteParquetFile(const ParquetFile& file, ParquetScratch& scratch,
                                    const ParquetSink& sink) {
  try {
    return WriteFile(file, scratch, sink);
  } catch (const std::bad_alloc&) {
    return ParquetWriteResult::kOutOfMemory;
  }
}
