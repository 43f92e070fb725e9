// A log as a Parquet file's description: the columns `log` (the log's name, where asked),
// `sample`, with a rate `time_s` and `time`, then one a chosen channel (its engineering floats, or
// with raw its counts as unsigned 16-bit integers), and the footer's tezconv.* metadata. The
// channels go to the writer as their counts with a table of every count's value, so that a count's
// dictionary index is found, not searched.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel_names.h"
#include "core/csv_rows.h"
#include "core/log_start.h"
#include "core/sample_time.h"
#include "formats/parquet/parquet_writer.h"

// The value of every count, made once for a call and read by every worker.
struct LogParquetTables {
  std::vector<float> engineering;  // the scaling's float of each count, as the CSV's text has it
  std::vector<std::int32_t> counts;
};

// Fills `tables` (65,536 entries each). Throws std::bad_alloc when memory is short.
void BuildLogParquetTables(LogParquetTables& tables);

// What every log of a call is written with.
struct LogParquetFormat {
  bool raw = false;
  std::optional<SampleRate> rate;  // none for no time columns
  std::string rateText;            // the rate as given, for the metadata
  int timeDigits = 6;              // `time` in ticks of 10^-timeDigits s: 6 or 9
  const ParquetCodec* codec = nullptr;
  std::string createdBy;  // "tezconv version X.Y.Z"
  ChannelNaming names = ChannelNaming::kModule;
  bool logColumn = false;  // a first column `log`, the log's name in every row (one dictionary
                           // value), so that the files of many logs are one table
};

// One log: its bytes (at least samples x 48), and what its name says.
struct LogParquetInput {
  const std::uint8_t* log = nullptr;
  int samples = 0;
  bool complete = false;  // the log has all of its 2,880,000 bytes
  std::string name;       // the log's file name, as UTF-8
  std::uint16_t id = 0;   // its first module
  std::optional<LogStart> start;
  std::span<const CsvColumn> columns;
};

// A worker's memory for the columns, kept from log to log.
struct LogParquetBuffers {
  std::vector<std::int32_t> samples;
  std::vector<double> seconds;
  std::vector<std::int64_t> times;
  std::vector<std::uint8_t> present;
  std::vector<std::uint16_t> codes;     // the channels' counts, one column after another
  std::vector<std::uint16_t> logCodes;  // all zero: every row's log is the one name
  std::string_view logName;
  ParquetFile file;
};

// Describes `input` in `buffers.file`, whose columns point into `buffers` and `tables` (which must
// outlive its writing). A row whose own time does not fit 64 bits of its unit (with nanoseconds,
// before 1677-09-21 00:12:43.145224192 or after 2262-04-11 23:47:16.854775807) has a null `time`,
// as have all rows of a log whose name gives no start. Throws
// std::bad_alloc when memory is short.
const ParquetFile& DescribeLogParquet(const LogParquetInput& input, const LogParquetFormat& format,
                                      const LogParquetTables& tables, LogParquetBuffers& buffers);
