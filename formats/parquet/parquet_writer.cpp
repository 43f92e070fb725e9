/*
 * Lays out the whole file: magic, each column's chunk, the footer, the footer's length and the
 * magic again. The description is checked in full first, then each column's writer fills the
 * ColumnChunk of the same index, from which the footer is made. A first failure ends the writing,
 * and its result goes back to the caller.
 */
#include "formats/parquet/parquet_writer.h"

#include <array>
#include <cstring>
#include <limits>
#include <new>

#include "formats/parquet/column_writer.h"
#include "formats/parquet/footer_writer.h"
#include "formats/parquet/page_writer.h"
#include "formats/parquet/parquet_numbers.h"

namespace {

ParquetWriteResult WriteFile(const ParquetFile& file, ParquetScratch& scratch,
                             const ParquetSink& sink) {
  // Page headers count values in 32 signed bits, which bounds the rows.
  if (file.codec == nullptr || file.rows < 0 ||
      file.rows > std::numeric_limits<std::int32_t>::max()) {
    return ParquetWriteResult::kInvalid;
  }
  for (const ParquetColumn& column : file.columns) {
    if (!ColumnFits(file, column)) {
      return ParquetWriteResult::kInvalid;
    }
  }
  ParquetOutput out{sink};
  if (!PutBytes(out, kParquetMagic.data(), kParquetMagic.size())) {
    return ParquetWriteResult::kSinkFailed;
  }
  scratch.chunks.resize(file.columns.size());
  for (std::size_t k = 0; k < file.columns.size(); ++k) {
    const ParquetWriteResult written =
        PutColumn(out, scratch, file, file.columns[k], scratch.chunks[k]);
    if (written != ParquetWriteResult::kWritten) {
      return written;
    }
  }
  ThriftWriter& thrift = scratch.thrift;
  // The footer comes last because it describes chunks already written.
  PutFooter(thrift, file, std::span<const ColumnChunk>(scratch.chunks).first(file.columns.size()));
  const auto length = static_cast<std::uint32_t>(thrift.bytes.size());
  std::array<std::uint8_t, 4> lengthBytes{};
  // Stored as it lies in memory, which on a little-endian machine is the order the format asks
  // for.
  std::memcpy(lengthBytes.data(), &length, sizeof length);
  if (!PutBytes(out, thrift.bytes.data(), thrift.bytes.size()) ||
      !PutBytes(out, lengthBytes.data(), lengthBytes.size()) ||
      !PutBytes(out, kParquetMagic.data(), kParquetMagic.size())) {
    return ParquetWriteResult::kSinkFailed;
  }
  return ParquetWriteResult::kWritten;
}

}  // namespace

ParquetWriteResult WriteParquetFile(const ParquetFile& file, ParquetScratch& scratch,
                                    const ParquetSink& sink) {
  // Buffers grow throughout the writing, so a failed allocation is turned into a result here,
  // once; other exceptions pass through.
  try {
    return WriteFile(file, scratch, sink);
  } catch (const std::bad_alloc&) {
    return ParquetWriteResult::kOutOfMemory;
  }
}
