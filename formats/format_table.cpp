/*
 * Holds the table of output formats and derives from it the lookups, help texts and usage errors
 * of the command line. Each row joins a format's words, the options it takes and the functions
 * that name, prepare and write its outputs. The texts are put together from the rows when asked
 * for, so a new row reaches them without further edits. Row order matters: the first row is the
 * default format, and the first row marked as a dataset is the default for sync.
 */
#include "formats/format_table.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "formats/csv_format.h"
#include "formats/netcdf_format.h"
#include "formats/parquet_format.h"
#include "formats/slots_format.h"

namespace {

// One row a format; the first is -f's default.
const OutputFormat kFormats[] = {
    {.name = "csv",
     .title = "CSV",
     .help = "a table of the samples",
     .extension = kCsvExtension,
     .outputsHelp = nullptr,
     .timeColumns = "time_s, and time for a start in the name",
     .options = kRawOption | kRateOption | kDecimalCommaOption | kNoHeaderOption | kCompressOption |
                kNamesOption,
     .dataset = false,
     .compressions = nullptr,
     .unavailable = nullptr,
     .outputsMax = CsvOutputsMax,
     .nameOutputs = NameCsvOutputs,
     .prepareCall = PrepareCsvCall,
     .prepareScratch = PrepareCsvScratch,
     .write = WriteCsvOutput},
    {.name = "slots",
     .title = "slots",
     .help = "the dialogue's two files per channel",
     .extension = nullptr,
     .outputsHelp = kSlotOutputsHelp,
     .timeColumns = nullptr,
     .options = 0,
     .dataset = false,
     .compressions = nullptr,
     .unavailable = nullptr,
     .outputsMax = SlotOutputsMax,
     .nameOutputs = NameSlotOutputs,
     .prepareCall = PrepareSlotCall,
     .prepareScratch = PrepareSlotScratch,
     .write = WriteSlotOutput},
    {.name = "parquet",
     .title = "Parquet",
     .help = "typed, compressed columns",
     .extension = kParquetExtension,
     .outputsHelp = nullptr,
     .timeColumns = "time_s and time",
     .options = kRawOption | kRateOption | kCompressionOption | kNamesOption | kTimeUnitOption,
     .dataset = true,
     .compressions = ParquetCompressions,
     .unavailable = nullptr,
     .outputsMax = ParquetOutputsMax,
     .nameOutputs = NameParquetOutputs,
     .prepareCall = PrepareParquetCall,
     .prepareScratch = PrepareParquetScratch,
     .write = WriteParquetOutput},
    {.name = "netcdf",
     .title = "NetCDF",
     .help = "NetCDF-4 files with CF conventions",
     .extension = kNetcdfExtension,
     .outputsHelp = nullptr,
     .timeColumns = "time",
     .options = kRawOption | kRateOption | kCompressionOption | kNamesOption,
     .dataset = true,
     .compressions = NetcdfCompressions,
     .unavailable = NetcdfUnavailable,
     .outputsMax = NetcdfOutputsMax,
     .nameOutputs = NameNetcdfOutputs,
     .prepareCall = PrepareNetcdfCall,
     .prepareScratch = PrepareNetcdfScratch,
     .write = WriteNetcdfOutput},
};

// The order decides which option FormatOptionProblem names when several do not apply: for slots,
// --rate with --no-header reports --rate.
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
  // A format without a compressions function gets an empty list, and so no names.
  const std::string list = format.compressions != nullptr ? format.compressions() : "";
  for (std::size_t at = 0; at < list.size();) {
    // find returns npos after the last bar, and min turns that into the end of the list. For
    // "zlib|none", `bar` is 4 and then 9, giving "zlib" and "none"; `at` becomes 10 and the loop
    // ends.
    const std::size_t bar = std::min(list.find('|', at), list.size());
    names.emplace_back(list.substr(at, bar - at));
    at = bar + 1;
  }
  return names;
}

// Returns "a, b and c" or, with `last` " or ", "a, b or c".
std::string Listed(const std::vector<std::string>& items, const char* last) {
  std::string list;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The first item has nothing before it, the final one has `last`, those between have a comma.
    // A single item stands alone, and no items give "".
    list += i == 0 ? "" : i + 1 == items.size() ? last : ", ";
    list += items[i];
  }
  return list;
}

// Returns the names of the outputs of `format` compressed by --compress: ".csv.gz", ".csv.zst".
std::vector<std::string> CompressedEndings(const OutputFormat& format) {
  std::vector<std::string> endings;
  // Without an extension there is no ending to extend, so such a format gives an empty list even
  // if it took the option.
  if ((format.options & kCompressOption) != 0 && format.extension != nullptr) {
    for (const Compression codec : AvailableCompressions()) {
      // Appended one by one: MinGW's GCC 12 sees a false overlap in "." + std::string.
      std::string ending = ".";
      ending += format.extension;
      ending += CompressionEnding(codec);
      endings.push_back(std::move(ending));
    }
  }
  return endings;
}

}  // namespace

// The span views the static table, so it and pointers to its rows stay valid while the program
// runs.
std::span<const OutputFormat> OutputFormats() {
  return kFormats;
}

// Compares the whole name, case included: "CSV" finds nothing. The pointer is to the table's own
// row and is not the caller's to free.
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
    // Starting from a std::string makes the + join text; two C strings cannot be added.
    help += std::string(format.name) + ": " + format.help;
  }
  return help;
}

std::string FormatOptionProblem(const OutputFormat& format, unsigned given) {
  for (const FormatOptionFlag& flag : kOptionFlags) {
    // Passes over options that were not given and those the format takes, so the first flag to get
    // past this line is the one reported.
    if ((given & flag.option) == 0 || (format.options & flag.option) != 0) {
      continue;
    }
    // The formats that do take the option are looked up in the table, so the message follows its
    // rows.
    std::vector<std::string> takers;
    for (const OutputFormat& other : kFormats) {
      if ((other.options & flag.option) != 0) {
        takers.emplace_back(other.name);
      }
    }
    // For --raw given to slots this reads "--raw applies to the csv, parquet and netcdf formats
    // only"; with one taker it ends in "format only".
    return std::string(flag.flag) + " applies to the " + Listed(takers, " and ") +
           (takers.size() == 1 ? " format only" : " formats only");
  }
  // A bit without a row in kOptionFlags also ends up here and is not reported, so a new
  // FormatOption needs its row there.
  return "";
}

std::string FormatCompressionHelp() {
  std::string help;
  for (const OutputFormat& format : kFormats) {
    const std::vector<std::string> names = CompressionsOf(format);
    // Formats without --compression codecs are left out of the help.
    if (names.empty()) {
      continue;
    }
    help += help.empty() ? "" : "; ";
    // The default is simply the first name in the format's list, so reordering that list changes
    // what the help promises.
    help += std::string(format.name) + ": " + names.front() + " (the default)";
    for (std::size_t i = 1; i < names.size(); ++i) {
      help += (i + 1 == names.size() ? " or " : ", ") + names[i];
    }
  }
  return help;
}

std::string CompressionProblem(const OutputFormat& format, const std::string& compression) {
  const std::vector<std::string> names = CompressionsOf(format);
  // An empty text means that no codec was asked for and suits any format, even one without codecs.
  // Names are compared whole: "zlib|none" is refused, though a search of the joined list would
  // find it.
  if (compression.empty() || std::find(names.begin(), names.end(), compression) != names.end()) {
    return "";
  }
  return "--compression: the " + std::string(format.name) + " format takes " +
         Listed(names, " or ") + ", not '" + compression + "'";
}

std::string FormatTimeColumnsHelp() {
  std::string help;
  for (const OutputFormat& format : kFormats) {
    // Null marks a format with no time columns, which has nothing to say about --rate.
    if (format.timeColumns != nullptr) {
      help += help.empty() ? "" : "; ";
      help += std::string(format.title) + ": " + format.timeColumns;
    }
  }
  return help;
}

std::string FormatOutputsHelp() {
  // The first format with an extension gives the main pattern, later ones become short notes, and
  // those without an extension describe their outputs in their own words.
  const OutputFormat* first = nullptr;
  std::vector<std::string> others;
  std::string named;
  for (const OutputFormat& format : kFormats) {
    if (format.extension == nullptr) {
      // outputsHelp must not be null when the extension is, since it is appended as a C string;
      // the table's test holds every row to that.
      named += std::string(", or for ") + format.name + " " + format.outputsHelp;
    } else if (first == nullptr) {
      first = &format;
    } else {
      std::string other = ".";
      other += format.extension;
      other += " for ";
      other += format.name;
      others.push_back(std::move(other));
    }
  }
  // Relies on at least one row having an extension, as `first` is null otherwise.
  std::string help = std::string("DIR/<log name without its extension>.") + first->extension;
  // Holds two notes at most, the compressed endings and the other formats, which is why front()
  // and back() are enough to print them.
  std::vector<std::string> notes;
  const std::vector<std::string> endings = CompressedEndings(*first);
  if (!endings.empty()) {
    notes.push_back(Listed(endings, ", ") + " with --compress");
  }
  if (!others.empty()) {
    notes.push_back(Listed(others, ", "));
  }
  if (!notes.empty()) {
    // Two notes give " (.csv.gz, .csv.zst with --compress; .parquet for parquet, .nc for netcdf)";
    // one note has no semicolon, and none leaves out the brackets.
    help += " (" + notes.front() + (notes.size() > 1 ? "; " + notes.back() : "") + ")";
  }
  // The formats without an extension come last because their text begins with ", or for".
  return help + named;
}

std::string CompressedOutputsHelp() {
  std::vector<std::string> outputs;
  for (const OutputFormat& format : kFormats) {
    for (const std::string& ending : CompressedEndings(format)) {
      outputs.push_back("<name>" + ending);
    }
  }
  return Listed(outputs, " or ");
}

// Points into the table and keeps its order, so callers can take the front as a new dataset's
// format.
std::vector<const OutputFormat*> DatasetFormats() {
  std::vector<const OutputFormat*> formats;
  for (const OutputFormat& format : kFormats) {
    if (format.dataset) {
      formats.push_back(&format);
    }
  }
  return formats;
}

std::string DatasetFormatNames(std::string_view between) {
  std::string names;
  for (const OutputFormat* format : DatasetFormats()) {
    names += names.empty() ? "" : between;
    names += format->name;
  }
  return names;
}

std::string DatasetEndingsHelp() {
  std::vector<std::string> others;
  for (const OutputFormat* format : DatasetFormats()) {
    others.push_back(std::string(".") + format->extension);
  }
  // The first ending leads and is then removed, so that only the alternatives go in brackets:
  // ".parquet (or .nc)", or plain ".parquet" if it were alone. At least one dataset format must
  // exist for front(), and each needs an extension.
  std::string help = others.front();
  others.erase(others.begin());
  if (!others.empty()) {
    help += " (or ";
    help += Listed(others, " or ");
    help += ")";
  }
  return help;
}
