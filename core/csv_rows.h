// Rows of comma-separated values from a log held in memory: one line per sample, its number, an
// optional time from the start (time_s) and wall-clock time (time), then one field per chosen
// channel. An engineering field is exactly the text the
// slot files hold for the count (without the line end); a raw field is the count in plain decimal.
// The texts of all 65,536 counts are made once, so a row costs a copy per field.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/channel_names.h"

// One field of each row: the count at `position` (0: the log's first module, 1: its second) and
// `channel` of every sample; `module` is that module's own number, for the header.
struct CsvColumn {
  int position = 0;
  int channel = 0;
  std::uint32_t module = 0;
};

struct CsvFormat {
  bool raw = false;           // counts instead of engineering values
  bool decimalComma = false;  // ';' between fields and ',' as the decimal mark
  bool header = true;         // a first line naming the columns
  double rate = 0.0;          // samples per second, > 0 for a time_s column of sample / rate
  ChannelNaming names = ChannelNaming::kModule;  // the header's channel names
};

// The field text of every count, each in 8 bytes: up to 7 characters, the length in the last.
struct CsvValueTexts {
  std::array<std::array<char, 8>, 65536> texts;
  char separator = ',';
};

// The wall-clock times of a log's rows: its start and each sample's offset from it, in ticks of
// 10^-digits s (FillSampleTimes from a start of 0), so that a row's instant is exact in its text.
struct CsvTimes {
  std::int64_t startSeconds = 0;          // StartSeconds of the log's start
  int digits = 0;                         // fraction digits, 0-9
  std::span<const std::int64_t> offsets;  // one a sample of the log
  std::span<const std::uint8_t> present;  // 0 where the offset does not fit 64 bits
};

// Fills `texts` for `format` (its raw and decimalComma). Read-only afterwards: any number of
// threads may write rows with it at once.
void BuildCsvValueTexts(CsvValueTexts& texts, const CsvFormat& format);

// Returns the header line, "sample[,time_s[,time]],module<M>_ch<C>...\n" (or m<P>_ch<C>), or ""
// without a header; `time` with `wallClock` (and a rate).
std::string CsvHeader(std::span<const CsvColumn> columns, const CsvFormat& format,
                      bool wallClock = false);

// Returns the most bytes one row of `columns` can take, line end included.
std::size_t CsvRowBytesMax(std::size_t columns, const CsvFormat& format);

// Writes the rows of samples `first` to `end` - 1 of `log` (kLogBytes) at `out`, which has room for
// (end - first) x CsvRowBytesMax bytes, and returns the end of what was written. With `times` (and
// a rate) a row's time follows its time_s: "YYYY-MM-DDThh:mm:ss" and with digits a decimal mark
// and that many fraction digits, or an empty field where the instant is outside the years
// 0000-9999 or its offset does not fit 64 bits.
char* WriteCsvRows(char* out, const std::uint8_t* log, int first, int end,
                   std::span<const CsvColumn> columns, const CsvFormat& format,
                   const CsvValueTexts& texts, const CsvTimes* times = nullptr);
