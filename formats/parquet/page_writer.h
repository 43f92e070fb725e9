// A page of a column chunk: its header (version 1), then its body, which the caller has made in
// the scratch's page buffer, compressed by the file's codec.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/parquet/column_chunk.h"
#include "formats/parquet/parquet_writer.h"

// The file's bytes so far, through its sink.
struct ParquetOutput {
  const ParquetSink& sink;
  std::int64_t offset = 0;
};

// Hands `size` bytes to the sink; returns its answer.
bool PutBytes(ParquetOutput& out, const void* data, std::size_t size);

// Writes scratch.page as a page of `pageType` (kPageData or kPageDictionary) of `values` values
// in `encoding`, and counts its bytes in `chunk`. Returns kOutOfMemory when the codec fails,
// kInvalid for a page beyond 2 GiB, kSinkFailed when the sink refuses.
ParquetWriteResult PutPage(ParquetOutput& out, ParquetScratch& scratch, const ParquetCodec& codec,
                           std::int32_t pageType, std::int32_t values, std::int32_t encoding,
                           ColumnChunk& chunk);
