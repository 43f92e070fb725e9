/*
 * Turns the body waiting in scratch.page into a finished page: it is compressed, a Thrift header
 * carrying both sizes is built, and header and body go to the sink in that order. ParquetOutput's
 * offset counts the bytes handed over, so its value before a call is where the page begins.
 */
#include "formats/parquet/page_writer.h"

#include <limits>

#include "formats/parquet/parquet_numbers.h"
#include "formats/parquet/thrift_compact.h"

bool PutBytes(ParquetOutput& out, const void* data, std::size_t size) {
  // Counted before the sink answers, so after a refusal the offset is no longer the length of what
  // was taken.
  out.offset += static_cast<std::int64_t>(size);
  return out.sink(data, size);
}

ParquetWriteResult PutPage(ParquetOutput& out, ParquetScratch& scratch, const ParquetCodec& codec,
                           std::int32_t pageType, std::int32_t values, std::int32_t encoding,
                           ColumnChunk& chunk) {
  // Codecs append, so a former page's bytes would otherwise lead this one.
  scratch.compressed.clear();
  if (!codec.compress(scratch.page, scratch.compressed, scratch.codecContext)) {
    return ParquetWriteResult::kOutOfMemory;
  }
  constexpr std::size_t kPageMax = std::numeric_limits<std::int32_t>::max();
  // Checked before the casts below, as the header's sizes are signed 32-bit; the compressed size
  // needs its own check because data that does not compress can grow.
  if (scratch.page.size() > kPageMax || scratch.compressed.size() > kPageMax) {
    return ParquetWriteResult::kInvalid;
  }
  ThriftWriter& thrift = scratch.thrift;
  StartMessage(thrift);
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
  // The header counts in both totals, uncompressed as it is.
  chunk.uncompressed += header + static_cast<std::int64_t>(scratch.page.size());
  chunk.compressed += header + static_cast<std::int64_t>(scratch.compressed.size());
  if (!PutBytes(out, thrift.bytes.data(), thrift.bytes.size()) ||
      !PutBytes(out, scratch.compressed.data(), scratch.compressed.size())) {
    return ParquetWriteResult::kSinkFailed;
  }
  return ParquetWriteResult::kWritten;
}
