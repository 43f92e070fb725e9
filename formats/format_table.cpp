#include "formats/format_table.h"

#include <algorithm>
#include <vector>

#include "formats/csv_format.h"
#include "formats/netcdf_format.h"
#include "formats/parquet_format.h"
#include "formats/slots_format.h"

namespace {

// One row a format; the first is -f's default.
const OutputFormat kFormats[] = {
    {"csv", "a table of the samples",
     kRawOption | kRateOption | kDecimalCommaOption | kNoHeaderOption | kCompressOption |
         kNamesOption,
     nullptr, nullptr, CsvOutputsMax, NameCsvOutputs, PrepareCsvCall, PrepareCsvScratch,
     WriteCsvOutput},
    {"slots", "the dialogue's two files per channel", 0, nullptr, nullptr, SlotOutputsMax,
     NameSlotOutputs, PrepareSlotCall, PrepareSlotScratch, WriteSlotOutput},
    {"parquet", "typed, compressed columns",
     kRawOption | kRateOption | kCompressionOption | kNamesOption | kTimeUnitOption,
     ParquetCompressions, nullptr, ParquetOutputsMax, NameParquetOutputs, PrepareParquetCall,
     PrepareParquetScratch, WriteParquetOutput},
    {"netcdf", "NetCDF-4 files with CF conventions",
     kRawOption | kRateOption | kCompressionOption | kNamesOption, NetcdfCompressions,
     NetcdfUnavailable, NetcdfOutputsMax, NameNetcdfOutputs, PrepareNetcdfCall,
     PrepareNetcdfScratch, WriteNetcdfOutput},
};

const FormatOptionFlag kOptionFlags[] = {
    {kRawOption, "--raw"},
    {kRateOption, "--rate"},
    {kDecimalCommaOption, "--decimal-comma"},
    {kNoHeaderOption, "--no-header"},
    {kCompressionOption, "--compression"},
    {kCompressOption, "--compress"},
    {kNamesOption, "--names"},
    {kTimeUnitOption, "--time-unit"},
};

// Returns the compressions of `format` one by one.
std::vector<std::string> CompressionsOf(const OutputFormat& format) {
  std::vector<std::string> names;
  const std::string list = format.compressions != nullptr ? format.compressions() : "";
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t bar = std::min(list.find('|', at), list.size());
    names.emplace_back(list.substr(at, bar - at));
    at = bar + 1;
  }
  return names;
}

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

std::string FormatCompressionHelp() {
  std::string help;
  for (const OutputFormat& format : kFormats) {
    const std::vector<std::string> names = CompressionsOf(format);
    if (names.empty()) {
      continue;
    }
    help += help.empty() ? "" : "; ";
    help += std::string(format.name) + ": " + names.front() + " (the default)";
    for (std::size_t i = 1; i < names.size(); ++i) {
      help += (i + 1 == names.size() ? " or " : ", ") + names[i];
    }
  }
  return help;
}

std::string CompressionProblem(const OutputFormat& format, const std::string& compression) {
  const std::vector<std::string> names = CompressionsOf(format);
  if (compression.empty() || std::find(names.begin(), names.end(), compression) != names.end()) {
    return "";
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    list += i == 0 ? "" : i + 1 == names.size() ? " or " : ", ";
    list += names[i];
  }
  return "--compression: the " + std::string(format.name) + " format takes " + list + ", not '" +
         compression + "'";
}
