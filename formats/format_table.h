// The output formats `convert -f` takes, one row each in format_table.cpp: nothing else knows
// their list.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formats/output_format.h"

// Returns every format, the default first.
std::span<const OutputFormat> OutputFormats();

// Returns the format named `name`, or null.
const OutputFormat* FindOutputFormat(std::string_view name);

// Returns the formats' names between '|': "csv|slots".
std::string FormatNames();

// Returns the formats a dataset of sync may be of, a new dataset's first.
std::vector<const OutputFormat*> DatasetFormats();

// Returns their names with `between` between them: "parquet|netcdf", "parquet or netcdf".
std::string DatasetFormatNames(std::string_view between);

// Returns the endings of a dataset's files, for sync's help: ".parquet (or .nc)".
std::string DatasetEndingsHelp();

// Returns -f's help: "csv: a table of the samples; slots: ...".
std::string FormatHelp();

// Returns the formats' columns with --rate, for its help: "CSV: time_s; Parquet: time_s and time;
// NetCDF: time".
std::string FormatTimeColumnsHelp();

// Returns what the outputs of a log are named, for convert's help: "DIR/<log name without its
// extension>.csv (.csv.gz, .csv.zst with --compress; .parquet for parquet, .nc for netcdf), or for
// slots module<M>_ch<C>_eng_<log name> and ...", the compressed endings those of this build.
std::string FormatOutputsHelp();

// Returns the outputs of --compress, for its help: "<name>.csv.gz or <name>.csv.zst", the endings
// those of this build.
std::string CompressedOutputsHelp();

// An option that shapes some formats only, with its flag.
struct FormatOptionFlag {
  FormatOption option;
  const char* flag;  // "--raw"
};

// Returns "" when each option of `given` (FormatOption bits) applies to `format`, else the usage
// error for the first that does not: "--raw applies to the csv format only".
std::string FormatOptionProblem(const OutputFormat& format, unsigned given);

// Returns --compression's help: "parquet: zstd (the default), ...; netcdf: zlib (the default) or
// none".
std::string FormatCompressionHelp();

// Returns "" when `compression` is "" or one of the format's codecs, else the usage error:
// "--compression: the netcdf format takes zlib or none, not 'zstd'".
std::string CompressionProblem(const OutputFormat& format, const std::string& compression);
