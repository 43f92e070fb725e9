// The columns of a log's DataFrame: which counts, their names as the CSV's header has them, and
// the arrays that hold them, one column after another.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/csv_rows.h"
#include "core/log_layout.h"

struct FrameColumns {
  std::vector<CsvColumn> columns;  // first module before second, channels ascending
  std::vector<std::string> names;  // "module<M>_ch<C>", one per column
};

// Returns the columns of `picks` for a log whose first module is `id`.
FrameColumns ChooseFrameColumns(const std::vector<ChannelPick>& picks, std::uint16_t id);

// Writes the engineering value of each column's counts over the first `samples` samples of `log`
// into `out`, column by column (columns x samples floats).
void FillValueColumns(const std::uint8_t* log, int samples, const std::vector<CsvColumn>& columns,
                      float* out);

// The same with the counts themselves.
void FillCountColumns(const std::uint8_t* log, int samples, const std::vector<CsvColumn>& columns,
                      std::uint16_t* out);

// Returns "" when `rate` (samples per second) gives every sample of a log a finite time, else the
// reason, as convert's --rate says it.
std::string CheckRate(double rate);

// Writes sample / rate, as the CSV's time_s column holds it, for the first `samples` samples.
void FillSeconds(int samples, double rate, double* out);

// Writes the time of each sample in nanoseconds since 1970 (datetime64[ns]) for a log that started
// `startSeconds` after 1970 (StartSeconds), as convert's Parquet --time-unit ns has it. Returns
// false, writing nothing, when a time lies outside what 64 bits of nanoseconds hold.
bool FillNanoseconds(int samples, double rate, std::int64_t startSeconds, std::int64_t* out);
