// A column chunk: its pages (a dictionary page where one is smaller, then one data page of every
// row) and the statistics of its values. The physical types are told apart here alone: a column
// of another type is one case of OnValueType, its values' encodings and its statistics.
#pragma once

#include "formats/parquet/column_chunk.h"
#include "formats/parquet/page_writer.h"
#include "formats/parquet/parquet_writer.h"

// Returns whether the column's type, annotation, values, codes and nulls agree with the file's
// rows.
bool ColumnFits(const ParquetFile& file, const ParquetColumn& column);

// Writes the pages of a column that ColumnFits and fills `chunk`. Returns as PutPage.
ParquetWriteResult PutColumn(ParquetOutput& out, ParquetScratch& scratch, const ParquetFile& file,
                             const ParquetColumn& column, ColumnChunk& chunk);
