/*
 * The footer is written as one nested Thrift struct, in ascending field numbers. PutFooter walks
 * the columns three times: for the schema, for the row group's chunks and for the sort orders, so
 * all three lists share the order of file.columns. Each struct begun must be ended by its own
 * EndStruct, while a list has no end call and relies on the count given before its elements.
 */
#include "formats/parquet/footer_writer.h"

#include "formats/parquet/parquet_numbers.h"

namespace {

// The logical type TIMESTAMP of `unit`, `adjusted` to UTC or a clock's local reading.
void PutTimestampType(ThriftWriter& thrift, bool adjusted, std::int16_t unit) {
  // Four structs nest here: the logical type, its timestamp member, the unit and the unit's chosen
  // member. A Thrift union is a struct with one field set, and the chosen unit is an empty struct,
  // so its field number alone carries the meaning.
  BeginStructField(thrift, 10);
  BeginStructField(thrift, kLogicalTimestamp);
  PutBoolField(thrift, 1, adjusted);
  BeginStructField(thrift, 2);
  BeginStructField(thrift, unit);
  EndStruct(thrift);
  EndStruct(thrift);
  EndStruct(thrift);
  EndStruct(thrift);
}

// A leaf is a schema element without a child count. Annotated types get the logical type in field
// 10 and, where an equivalent exists, the older converted type in field 6; a column without
// annotation gets neither.
void PutSchemaLeaf(ThriftWriter& thrift, const ParquetColumn& column) {
  BeginStruct(thrift);
  PutI32Field(thrift, 1, static_cast<std::int32_t>(column.type));
  PutI32Field(thrift, 3, column.optional ? kRepetitionOptional : kRepetitionRequired);
  PutStringField(thrift, 4, column.name);
  if (column.annotation == ParquetAnnotation::kUint16) {
    PutI32Field(thrift, 6, kConvertedUint16);
    BeginStructField(thrift, 10);
    BeginStructField(thrift, kLogicalInteger);
    // The integer is 16 bits wide and unsigned, though field 1 still names the wider physical type
    // it is stored in.
    PutI8Field(thrift, 1, 16);
    PutBoolField(thrift, 2, false);
    EndStruct(thrift);
    EndStruct(thrift);
  } else if (column.annotation == ParquetAnnotation::kString) {
    PutI32Field(thrift, 6, kConvertedUtf8);
    BeginStructField(thrift, 10);
    BeginStructField(thrift, kLogicalString);
    EndStruct(thrift);
    EndStruct(thrift);
  } else if (column.annotation == ParquetAnnotation::kTimestampMicrosUtc ||
             column.annotation == ParquetAnnotation::kTimestampMicrosLocal) {
    // The converted type TIMESTAMP_MICROS stands for a time in UTC alone.
    const bool utc = column.annotation == ParquetAnnotation::kTimestampMicrosUtc;
    if (utc) {
      PutI32Field(thrift, 6, kConvertedTimestampMicros);
    }
    PutTimestampType(thrift, utc, kTimeUnitMicros);
  } else if (column.annotation == ParquetAnnotation::kTimestampNanosLocal) {
    // No converted type: TIMESTAMP_MILLIS and _MICROS have one, nanoseconds none.
    PutTimestampType(thrift, false, kTimeUnitNanos);
  }
  EndStruct(thrift);
}

void PutStatistics(ThriftWriter& thrift, const ChunkStatistics& statistics) {
  BeginStructField(thrift, 12);
  // Without bounds only the null count is written, so that readers do not take leftover bytes for
  // a minimum or maximum.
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
    // Fields 7 and 8 declare the maximum and minimum exact, not shortened or rounded bounds.
    PutBoolField(thrift, 7, true);
    PutBoolField(thrift, 8, true);
  } else {
    PutI64Field(thrift, 3, statistics.nulls);
  }
  EndStruct(thrift);
}

void PutColumnChunk(ThriftWriter& thrift, const ParquetFile& file, const ParquetColumn& column,
                    const ColumnChunk& chunk) {
  BeginStruct(thrift);
  // A chunk starts at its dictionary page where it has one, otherwise at its data page.
  PutI64Field(thrift, 2, chunk.dictionary ? chunk.dictionaryOffset : chunk.dataOffset);
  BeginStructField(thrift, 3);
  PutI32Field(thrift, 1, static_cast<std::int32_t>(column.type));
  const bool levels = column.optional;
  // The count must match the entries that follow: an optional column adds RLE, the encoding of its
  // definition levels.
  BeginListField(thrift, 2, ThriftType::kI32, levels ? 2 : 1);
  PutI32(thrift, chunk.encoding);
  if (levels) {
    PutI32(thrift, kEncodingRle);
  }
  // The path has one part because every column sits directly under the root.
  BeginListField(thrift, 3, ThriftType::kBinary, 1);
  PutString(thrift, column.name);
  PutI32Field(thrift, 4, file.codec->id);
  // The value count includes nulls, so it is the row count even for an optional column with fewer
  // stored values.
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

}  // namespace

// chunks[k] must describe file.columns[k], so `chunks` needs at least as many entries, in the same
// order.
void PutFooter(ThriftWriter& thrift, const ParquetFile& file, std::span<const ColumnChunk> chunks) {
  StartMessage(thrift);
  PutI32Field(thrift, 1, 1);
  // The schema is a flat list with the root first, hence the extra element: 5 columns make 6
  // entries, and the root's child count of 5 ties the leaves to it.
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
  // The totals are summed while the chunks are written, because their fields come after the column
  // list.
  std::int64_t uncompressed = 0;
  std::int64_t compressed = 0;
  for (std::size_t k = 0; k < file.columns.size(); ++k) {
    PutColumnChunk(thrift, file, file.columns[k], chunks[k]);
    uncompressed += chunks[k].uncompressed;
    compressed += chunks[k].compressed;
  }
  PutI64Field(thrift, 2, uncompressed);
  PutI64Field(thrift, 3, file.rows);
  // The row group's pages begin right after the magic that opens the file.
  PutI64Field(thrift, 5, static_cast<std::int64_t>(kParquetMagic.size()));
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
  // One entry a leaf, the root left out. Each is a union whose field 1 holds an empty struct, so
  // the two EndStruct calls close the member and then the union.
  for (std::size_t k = 0; k < file.columns.size(); ++k) {
    BeginStruct(thrift);
    BeginStructField(thrift, 1);
    EndStruct(thrift);
    EndStruct(thrift);
  }
  EndStruct(thrift);
}
