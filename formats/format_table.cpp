#include "format_table.h"

#include <vector>

#include "csv_format.h"
#include "parquet_format.h"
#include "slots_format.h"

namespace {

// One row a format; the first is -f's default.
const OutputFormat kFormats[] = {
    {"csv", "a table of the samples",
     kRawOption | kRateOption | kDecimalCommaOption | kNoHeaderOption | kCompressOption,
     CsvOutputsMax, NameCsvOutputs, PrepareCsvCall, PrepareCsvScratch, WriteCsvOutput},
    {"slots", "the dialogue's two files per channel", 0, SlotOutputsMax, NameSlotOutputs,
     PrepareSlotCall, PrepareSlotScratch, WriteSlotOutput},
    {"parquet", "typed, compressed columns", kRawOption | kRateOption | kCompressionOption,
     ParquetOutputsMax, NameParquetOutputs, PrepareParquetCall, PrepareParquetScratch,
     WriteParquetOutput},
};

const FormatOptionFlag kOptionFlags[] = {
    {kRawOption, "--raw"},
    {kRateOption, "--rate"},
    {kDecimalCommaOption, "--decimal-comma"},
    {kNoHeaderOption, "--no-header"},
    {kCompressionOption, "--compression"},
    {kCompressOption, "--compress"},
};

}  // namespace

std::span<const OutputFormat> OutputFormats() {
  return kFormats;
}

const OutputFormat* FindOutputFormat(std::string_view name) {
  for (const OutputFormat& format : kFormats) {
    if (name == format.name) {
      return &format;
    }
  }
  return nullptr;
}

std::string FormatNames() {
  std::string names;
  for (const OutputFormat& format : kFormats) {
    names += names.empty() ? "" : "|";
    names += format.name;
  }
  return names;
}

std::string FormatHelp() {
  std::string help;
  for (const OutputFormat& format : kFormats) {
    help += help.empty() ? "" : "; ";
    help += std::string(format.name) + ": " + format.help;
  }
  return help;
}

std::span<const FormatOptionFlag> FormatOptionFlags() {
  return kOptionFlags;
}

std::string FormatOptionProblem(const OutputFormat& format, unsigned given) {
  for (const FormatOptionFlag& flag : kOptionFlags) {
    if ((given & flag.option) == 0 || (format.options & flag.option) != 0) {
      continue;
    }
    std::vector<const char*> takers;
    for (const OutputFormat& other : kFormats) {
      if ((other.options & flag.option) != 0) {
        takers.push_back(other.name);
      }
    }
    std::string names;
    for (std::size_t i = 0; i < takers.size(); ++i) {
      names += i == 0 ? "" : i + 1 == takers.size() ? " and " : ", ";
      names += takers[i];
    }
    return std::string(flag.flag) + " applies to the " + names +
           (takers.size() == 1 ? " format only" : " formats only");
  }
  return "";
}
