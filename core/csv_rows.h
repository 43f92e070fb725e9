// Rows of comma-separated values from a log held in memory: one line per sample, its number, an
// optional time, then one field per chosen channel. An engineering field is exactly the text the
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

// Fills `texts` for `format` (its raw and decimalComma). Read-only afterwards: any number of
// threads may write rows with it at once.
void BuildCsvValueTexts(CsvValueTexts& texts, const CsvFormat& format);

// Returns the header line, "sample[,time_s],module<M>_ch<C>...\n" (or m<P>_ch<C>), or "" without
// a header.
std::string CsvHeader(std::span<const CsvColumn> columns, const CsvFormat& format);

// Returns the most bytes one row of `columns` can take, line end included.
std::size_t CsvRowBytesMax(std::size_t columns, const CsvFormat& format);

// Writes the rows of samples `first` to `end` - 1 of `log` (kLogBytes) at `out`, which has room for
// (end - first) x CsvRowBytesMax bytes, and returns the end of what was written.
char* WriteCsvRows(char* out, const std::uint8_t* log, int first, int end,
                   std::span<const CsvColumn> columns, const CsvFormat& format,
                   const CsvValueTexts& texts);
