// The file's footer, its FileMetaData: the schema, the one row group's column chunks with their
// statistics, the key-value metadata, the writer's name and the columns' sort orders.
#pragma once

#include <span>

#include "formats/parquet/column_chunk.h"
#include "formats/parquet/parquet_writer.h"
#include "formats/parquet/thrift_compact.h"

// Makes the footer of `file`, whose columns were written as `chunks` (one a column), in `thrift`.
void PutFooter(ThriftWriter& thrift, const ParquetFile& file, std::span<const ColumnChunk> chunks);
