/*
 * Turns one column into the pages of its chunk and gathers in ColumnChunk what the footer needs.
 * ColumnFits must have accepted the column first: the writing functions take the values' type and
 * count as given. PutColumn picks a path by type, and each path builds its data page in
 * scratch.page, definition levels first, then hands it to PutPage. A dictionary page goes out
 * before the data page and uses the same buffer, so the two are built strictly one after the
 * other. Offsets are read from out.offset just before the page they belong to.
 */
#include "formats/parquet/column_writer.h"

#include <bit>
#include <cstring>
#include <type_traits>

#include "formats/parquet/delta_binary_packed.h"
#include "formats/parquet/dictionary.h"
#include "formats/parquet/parquet_numbers.h"
#include "formats/parquet/rle_hybrid.h"
#include "formats/parquet/statistics.h"

// PLAIN is little-endian: the values go out as they lie in memory.
static_assert(std::endian::native == std::endian::little, "the writer copies values as they lie");

namespace {

// Returns visit(T{}) with T the values' C++ type of `type`, or `otherwise` for no known type.
template <typename Result, typename Visit>
Result OnValueType(ParquetType type, Result otherwise, const Visit& visit) {
  // The zero passed to visit only carries a C++ type: the lambdas below read it with decltype and
  // ignore its value, so one lambda serves all four instantiations.
  switch (type) {
    case ParquetType::kInt32:
      return visit(std::int32_t{});
    case ParquetType::kInt64:
      return visit(std::int64_t{});
    case ParquetType::kFloat:
      return visit(float{});
    case ParquetType::kDouble:
      return visit(double{});
    case ParquetType::kBoolean:
    case ParquetType::kByteArray:
      break;  // written by their own functions below
  }
  return otherwise;
}

// The rows that hold a value, or -1 when `present` does not fit the column.
std::int64_t PresentRows(const ParquetFile& file, const ParquetColumn& column) {
  // No flags means no nulls, in an optional column as in a required one.
  if (column.present.empty()) {
    return file.rows;
  }
  if (!column.optional || static_cast<std::int64_t>(column.present.size()) != file.rows) {
    // No count of values equals -1, so the callers' comparison fails without a test of its own.
    return -1;
  }
  std::int64_t present = 0;
  for (const std::uint8_t flag : column.present) {
    present += flag != 0 ? 1 : 0;
  }
  return present;
}

// Empty flags give 0. For a column that fits, this and PresentRows add up to file.rows.
std::int64_t NullsOf(const ParquetColumn& column) {
  std::int64_t nulls = 0;
  for (const std::uint8_t flag : column.present) {
    nulls += flag == 0 ? 1 : 0;
  }
  return nulls;
}

// Holds when the values are of type T and there is one entry for each row that is not null: 10
// rows with 3 nulls need 7 entries. The entries are the codes where there are any, and then the
// values are the table the codes point into, which must have exactly kCodeCount elements.
template <typename T>
bool ValuesFit(const ParquetFile& file, const ParquetColumn& column) {
  const auto* values = std::get_if<std::span<const T>>(&column.values);
  if (values == nullptr) {
    return false;
  }
  const std::int64_t present = PresentRows(file, column);
  const std::size_t given = column.codes.empty() ? values->size() : column.codes.size();
  return static_cast<std::int64_t>(given) == present &&
         (column.codes.empty() || values->size() == kCodeCount);
}

// Appends the definition levels of an optional column to the page: their length in 4 bytes,
// then one bit a row, 1 for a value.
void PutLevels(const ParquetColumn& column, std::int64_t rows, ParquetScratch& scratch) {
  std::vector<std::uint8_t>& page = scratch.page;
  const std::size_t lengthAt = page.size();
  // The length is known only once the levels are encoded, so its 4 bytes are reserved here and
  // filled in last. lengthAt is an index, not a pointer, because the page may move as it grows.
  page.resize(lengthAt + 4);
  if (column.present.empty()) {
    // Every row has a value, so a single run of level 1 does, with no array of levels to build.
    PutRleRun(page, 1, static_cast<std::size_t>(rows), 1);
  } else {
    scratch.levels.resize(column.present.size());
    for (std::size_t row = 0; row < column.present.size(); ++row) {
      // A flag may be any nonzero byte, but a level has one bit.
      scratch.levels[row] = column.present[row] != 0 ? 1 : 0;
    }
    PutRleHybrid(page, scratch.levels, 1);
  }
  // The length does not count its own 4 bytes.
  const auto length = static_cast<std::uint32_t>(page.size() - lengthAt - 4);
  std::memcpy(page.data() + lengthAt, &length, sizeof length);
}

// Begins the data page: the levels of an optional column.
void StartDataPage(const ParquetFile& file, const ParquetColumn& column, ParquetScratch& scratch) {
  // Drops the dictionary page that may still lie in the buffer. A required column has no levels,
  // so its page begins with the values.
  scratch.page.clear();
  if (column.optional) {
    PutLevels(column, file.rows, scratch);
  }
}

// A coded column: dictionary-encoded where that is smaller, else its values in PLAIN.
template <typename T>
ParquetWriteResult PutCodedColumn(ParquetOutput& out, ParquetScratch& scratch,
                                  const ParquetFile& file, const ParquetColumn& column,
                                  std::span<const T> table, ValueRange<T>& range,
                                  ColumnChunk& chunk) {
  scratch.page.clear();
  // For a coded column this is the only step that fills range, which the statistics need, so it
  // runs even when file.dictionary is off.
  const Dictionary dictionary = CollectDictionary(column.codes, table, scratch, range);
  const bool encoded =
      file.dictionary && DictionaryIsSmaller(dictionary, column.codes.size(), sizeof(T));
  // Parquet wants the dictionary page first in the chunk, so it is written whole before the data
  // page is begun.
  if (encoded) {
    chunk.dictionary = true;
    chunk.dictionaryOffset = out.offset;
    const ParquetWriteResult written =
        PutPage(out, scratch, *file.codec, kPageDictionary,
                static_cast<std::int32_t>(dictionary.distinct), kEncodingPlainDictionary, chunk);
    if (written != ParquetWriteResult::kWritten) {
      return written;
    }
  }
  StartDataPage(file, column, scratch);
  if (encoded) {
    chunk.encoding = kEncodingPlainDictionary;
    PutDictionaryIndices(column.codes, dictionary, scratch);
  } else {
    // Without a dictionary each code is replaced by its table entry: 1000 codes into a table of
    // doubles take 8000 bytes. The page gets its full size before the loop, so the pointer into it
    // stays valid.
    const std::size_t at = scratch.page.size();
    scratch.page.resize(at + column.codes.size() * sizeof(T));
    std::uint8_t* to = scratch.page.data() + at;
    for (const std::uint16_t code : column.codes) {
      std::memcpy(to, &table[code], sizeof(T));
      to += sizeof(T);
    }
  }
  return ParquetWriteResult::kWritten;
}

// A column of its values: DELTA_BINARY_PACKED where asked, else PLAIN.
template <typename T>
void PutValueColumn(ParquetScratch& scratch, const ParquetFile& file, const ParquetColumn& column,
                    std::span<const T> values, ValueRange<T>& range, ColumnChunk& chunk) {
  StartDataPage(file, column, scratch);
  // Nulls have no entry in values, so they never touch the range; in a column of nulls alone it
  // stays as it was made.
  for (const T value : values) {
    Widen(range, value);
  }
  // Keeps the delta call out of the float and double instantiations, for which ColumnFits refuses
  // delta anyway.
  if constexpr (std::is_integral_v<T>) {
    if (column.delta) {
      chunk.encoding = kEncodingDeltaBinaryPacked;
      PutDeltaBinaryPacked(scratch.page, values);
      return;
    }
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(values.data());
  scratch.page.insert(scratch.page.end(), bytes, bytes + values.size_bytes());
}

template <typename T>
ParquetWriteResult PutTypedColumn(ParquetOutput& out, ParquetScratch& scratch,
                                  const ParquetFile& file, const ParquetColumn& column,
                                  ColumnChunk& chunk) {
  const auto values = std::get<std::span<const T>>(column.values);
  ValueRange<T> range;
  // With codes, values is the table and not the rows' own values, so it must not go to
  // PutValueColumn.
  if (column.codes.empty()) {
    PutValueColumn(scratch, file, column, values, range, chunk);
  } else {
    const ParquetWriteResult written =
        PutCodedColumn(out, scratch, file, column, values, range, chunk);
    if (written != ParquetWriteResult::kWritten) {
      return written;
    }
  }
  chunk.statistics = StatisticsOf(range, NullsOf(column));
  // Read only now, since a dictionary page may have gone out in PutCodedColumn.
  chunk.dataOffset = out.offset;
  // A data page counts its nulls too, hence file.rows and not the number of values stored.
  return PutPage(out, scratch, *file.codec, kPageData, static_cast<std::int32_t>(file.rows),
                 chunk.encoding, chunk);
}

// Booleans come one byte a value, and neither codes nor delta can go with them.
bool BooleansFit(const ParquetFile& file, const ParquetColumn& column) {
  const auto* values = std::get_if<std::span<const std::uint8_t>>(&column.values);
  return values != nullptr && column.codes.empty() && !column.delta &&
         static_cast<std::int64_t>(values->size()) == PresentRows(file, column);
}

bool ByteArraysFit(const ParquetFile& file, const ParquetColumn& column) {
  const auto* values = std::get_if<std::span<const std::string_view>>(&column.values);
  if (values == nullptr || column.delta) {
    return false;
  }
  for (const std::string_view value : *values) {
    // The length goes out in 4 bytes, and the limit is the greatest signed 32-bit number.
    if (value.size() > 0x7fffffffU) {
      return false;
    }
  }
  // Empty codes mean a column of plain values, so a coded column with nothing but nulls must come
  // without a table as well.
  if (column.codes.empty()) {
    return static_cast<std::int64_t>(values->size()) == PresentRows(file, column);
  }
  if (values->empty() || values->size() > kCodeCount) {
    return false;
  }
  // This table may be shorter than kCodeCount, so each code is checked against it: with 3 entries
  // only 0 to 2 pass.
  for (const std::uint16_t code : column.codes) {
    if (code >= values->size()) {
      return false;
    }
  }
  return static_cast<std::int64_t>(column.codes.size()) == PresentRows(file, column);
}

// PLAIN booleans: one bit a value, least significant first. No bounds in the statistics.
ParquetWriteResult PutBooleanColumn(ParquetOutput& out, ParquetScratch& scratch,
                                    const ParquetFile& file, const ParquetColumn& column,
                                    ColumnChunk& chunk) {
  const auto values = std::get<std::span<const std::uint8_t>>(column.values);
  StartDataPage(file, column, scratch);
  const std::size_t at = scratch.page.size();
  // Rounded up to whole bytes: 10 values take 2, and value 9 is bit 1 of the second. The new bytes
  // must start at zero, as the loop sets bits only for true values.
  scratch.page.resize(at + (values.size() + 7) / 8, 0);
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (values[k] != 0) {
      scratch.page[at + k / 8] |= static_cast<std::uint8_t>(1U << (k % 8));
    }
  }
  chunk.statistics.nulls = NullsOf(column);
  chunk.dataOffset = out.offset;
  return PutPage(out, scratch, *file.codec, kPageData, static_cast<std::int32_t>(file.rows),
                 chunk.encoding, chunk);
}

// Serves data and dictionary pages alike, as both have this layout: "abc" adds 7 bytes, an empty
// value 4.
void PutByteArrays(std::vector<std::uint8_t>& page, std::span<const std::string_view> values) {
  for (const std::string_view value : values) {
    const auto length = static_cast<std::uint32_t>(value.size());
    const std::size_t at = page.size();
    page.resize(at + sizeof length + value.size());
    std::memcpy(page.data() + at, &length, sizeof length);
    std::memcpy(page.data() + at + sizeof length, value.data(), value.size());
  }
}

// PLAIN byte arrays (a length in 4 bytes, then the bytes), or with codes the table as the
// dictionary and the codes as its indices. No bounds in the statistics: they could be of any
// length.
ParquetWriteResult PutByteArrayColumn(ParquetOutput& out, ParquetScratch& scratch,
                                      const ParquetFile& file, const ParquetColumn& column,
                                      ColumnChunk& chunk) {
  const auto values = std::get<std::span<const std::string_view>>(column.values);
  if (!column.codes.empty()) {
    scratch.page.clear();
    // The whole table goes out in its own order, entries that no code uses included, so that the
    // codes are valid indices as they stand.
    PutByteArrays(scratch.page, values);
    chunk.dictionary = true;
    chunk.dictionaryOffset = out.offset;
    const ParquetWriteResult written =
        PutPage(out, scratch, *file.codec, kPageDictionary,
                static_cast<std::int32_t>(values.size()), kEncodingPlainDictionary, chunk);
    if (written != ParquetWriteResult::kWritten) {
      return written;
    }
  }
  StartDataPage(file, column, scratch);
  if (column.codes.empty()) {
    PutByteArrays(scratch.page, values);
  } else {
    // The width follows from the greatest index: 3 entries end at index 2, which takes 2 bits.
    // With a single entry every index is 0 and needs no bits. The width stands in one byte ahead
    // of the runs.
    const int width =
        values.size() > 1 ? BitWidthOf(static_cast<std::uint32_t>(values.size() - 1)) : 0;
    chunk.encoding = kEncodingPlainDictionary;
    scratch.page.push_back(static_cast<std::uint8_t>(width));
    PutRleHybrid(scratch.page, column.codes, width);
  }
  chunk.statistics.nulls = NullsOf(column);
  chunk.dataOffset = out.offset;
  return PutPage(out, scratch, *file.codec, kPageData, static_cast<std::int32_t>(file.rows),
                 chunk.encoding, chunk);
}

}  // namespace

bool ColumnFits(const ParquetFile& file, const ParquetColumn& column) {
  // An annotation goes only with the physical type listed for it here, while a column without one
  // may have any type.
  const bool annotationFits =
      column.annotation == ParquetAnnotation::kNone ||
      (column.annotation == ParquetAnnotation::kUint16 && column.type == ParquetType::kInt32) ||
      ((column.annotation == ParquetAnnotation::kTimestampNanosLocal ||
        column.annotation == ParquetAnnotation::kTimestampMicrosUtc ||
        column.annotation == ParquetAnnotation::kTimestampMicrosLocal) &&
       column.type == ParquetType::kInt64) ||
      (column.annotation == ParquetAnnotation::kString && column.type == ParquetType::kByteArray);
  // Delta needs the integers themselves, so codes rule it out.
  const bool deltaFits =
      !column.delta || (column.codes.empty() &&
                        (column.type == ParquetType::kInt32 || column.type == ParquetType::kInt64));
  if (!annotationFits || !deltaFits) {
    return false;
  }
  if (column.type == ParquetType::kBoolean) {
    return BooleansFit(file, column);
  }
  if (column.type == ParquetType::kByteArray) {
    return ByteArraysFit(file, column);
  }
  // A type that OnValueType does not know counts as not fitting.
  return OnValueType(column.type, false,
                     [&](auto zero) { return ValuesFit<decltype(zero)>(file, column); });
}

ParquetWriteResult PutColumn(ParquetOutput& out, ParquetScratch& scratch, const ParquetFile& file,
                             const ParquetColumn& column, ColumnChunk& chunk) {
  // Nothing of an earlier column may remain: a dictionaryOffset other than -1, say, would tell of
  // a dictionary page this chunk lacks.
  chunk = ColumnChunk{};
  if (column.type == ParquetType::kBoolean) {
    return PutBooleanColumn(out, scratch, file, column, chunk);
  }
  if (column.type == ParquetType::kByteArray) {
    return PutByteArrayColumn(out, scratch, file, column, chunk);
  }
  return OnValueType(column.type, ParquetWriteResult::kInvalid, [&](auto zero) {
    return PutTypedColumn<decltype(zero)>(out, scratch, file, column, chunk);
  });
}
