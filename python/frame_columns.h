// The columns of a log's DataFrame: which counts, their names, the arrays that hold them one
// column after another, and the samples' times.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/channel_names.h"
#include "core/csv_rows.h"
#include "core/log_layout.h"
#include "core/sample_time.h"

struct FrameColumns {
  std::vector<CsvColumn> columns;  // first module before second, channels ascending
  std::vector<std::string> names;  // one per column, as convert's files name them
};

// Returns the columns of `picks` for a log whose first module is `id`, named by `naming`.
FrameColumns ChooseFrameColumns(const std::vector<ChannelPick>& picks, std::uint16_t id,
                                ChannelNaming naming);

// Writes the engineering value of `column`'s counts over the first `samples` samples of `log`.
void FillValueColumn(const std::uint8_t* log, int samples, const CsvColumn& column, float* out);

// The same with the counts themselves.
void FillCountColumn(const std::uint8_t* log, int samples, const CsvColumn& column,
                     std::uint16_t* out);

// Writes the engineering value of each column's counts over the first `samples` samples of `log`
// into `out`, column by column, each column `stride` floats after the one before.
void FillValueColumns(const std::uint8_t* log, int samples, const std::vector<CsvColumn>& columns,
                      float* out, std::size_t stride);

// The same with the counts themselves.
void FillCountColumns(const std::uint8_t* log, int samples, const std::vector<CsvColumn>& columns,
                      std::uint16_t* out, std::size_t stride);

// A rate of samples per second as a front gives it: the double that time_s divides by, and the
// decimal number the exact times are computed from.
struct FrameRate {
  double perSecond = 0.0;
  SampleRate decimal;
};

// Returns the rate of the double `rate`, its decimal written with the fewest digits that read back
// as it (as Python prints it, and as it would be given to --rate). `rate` must pass CheckRate.
FrameRate FrameRateOf(double rate);

// Returns "" when `rate` (samples per second) gives every sample of a log a finite time, else the
// reason, as convert's --rate says it.
std::string CheckRate(double rate);

// Writes sample / rate, as convert's time_s column holds it, for the first `samples` samples.
void FillSeconds(int samples, double rate, double* out);

// The datetime64[ns] that stands for no time.
inline constexpr std::int64_t kNoTime = INT64_MIN;

// Writes the time of each sample in nanoseconds since 1970 (datetime64[ns]), as convert's Parquet
// time column holds it with --time-unit ns, for a log that started `startSeconds` after 1970
// (StartSeconds): kNoTime for a time that 64 bits do not hold, and for every sample when
// `startSeconds` is none. `present` (at least `samples` long) is the caller's room for the
// computation, so that a worker that fills many logs allocates none.
void FillNanoseconds(int samples, const SampleRate& rate, std::optional<std::int64_t> startSeconds,
                     std::int64_t* out, std::span<std::uint8_t> present);
