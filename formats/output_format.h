// An output format of `convert`: what it names a log's outputs and how it writes them. Each
// format is one file of functions and one row of format_table.cpp; the runner does the rest
// (temporaries, names, failures). A format may keep a state shared by the whole call (made once
// before any worker starts, read-only afterwards) and a scratch of each worker (made on the
// worker's own thread before its first log, used by that thread alone).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "batch/output_sink.h"
#include "core/channel_names.h"
#include "core/log_layout.h"
#include "core/log_start.h"
#include "formats/compressed_stream.h"
#include "text/tez_char.h"

// The options that shape some formats only; a format's row says which apply to it, and any
// other given with it is a wrong command line.
enum FormatOption : unsigned {
  kRawOption = 1U << 0,           // --raw
  kRateOption = 1U << 1,          // --rate
  kDecimalCommaOption = 1U << 2,  // --decimal-comma
  kNoHeaderOption = 1U << 3,      // --no-header
  kCompressionOption = 1U << 4,   // --compression
  kCompressOption = 1U << 5,      // --compress
  kNamesOption = 1U << 6,         // --names
  kTimeUnitOption = 1U << 7,      // --time-unit
};

// What the command line says about the outputs, the same for every log of the call.
struct FormatSettings {
  std::vector<ChannelPick> columns;  // first module before second, channels ascending
  bool raw = false;
  double rate = 0.0;        // > 0 for a time column
  std::string rateText;     // the rate as written (RateFromText takes it), for exact times
  int timeDigits = 6;       // --time-unit: Parquet's time in ticks of 10^-timeDigits s
  std::string compression;  // a codec's name, "" for the format's default
  bool decimalComma = false;
  bool header = true;
  Compression compress = Compression::kNone;     // --compress: the outputs through a compressor
  ChannelNaming names = ChannelNaming::kModule;  // the channels' column names
  bool logColumn = false;  // Parquet: a first column `log` holding the log's name (a dataset's)
};

// A format's state shared by all workers of a call: each format that has one derives its own
// struct, which only that format's functions see.
struct FormatCallState {
  virtual ~FormatCallState() = default;
};

// A worker's own memory for a format, derived by each format that needs one likewise.
struct FormatWorkerState {
  virtual ~FormatWorkerState() = default;
};

// The call's settings and the format's state shared by all workers.
struct FormatCall {
  FormatSettings settings;
  std::unique_ptr<FormatCallState> shared;  // the format's own, from its prepareCall
};

// A worker's own memory for the format, null until its first log.
struct FormatScratch {
  std::unique_ptr<FormatWorkerState> own;
};

// The format's own state of `call` or `scratch`, of the type its prepare function made.
template <typename State>
const State& SharedOf(const FormatCall& call) {
  return static_cast<const State&>(*call.shared);
}
template <typename State>
State& OwnOf(FormatScratch& scratch) {
  return static_cast<State&>(*scratch.own);
}

// A log read whole, as a writer sees it.
struct LogToWrite {
  std::span<const std::uint8_t> bytes;  // kLogBytes, zero past the log's own
  std::uint64_t size = 0;               // the log's bytes
  bool complete = false;                // exactly 2,880,000 bytes, told and read
  int samples = 0;                      // whole samples, 1 to kSampleCount
  TezString name;                       // the last component of its path
  std::uint16_t id = 0;                 // the first module's number, from the name
  std::optional<LogStart> start;        // from the name
  std::span<const ChannelPick> columns;
};

struct OutputFormat {
  const char* name;   // as -f takes it
  const char* title;  // as a sentence names it: "CSV"
  const char* help;   // what it writes, for -f's help: "a table of the samples"
  // The ending of its one output a log, "csv"; null for a format of other names, which
  // `outputsHelp` then gives for the help ("module<M>_ch<C>_eng_<log name> and ...").
  const char* extension;
  const char* outputsHelp;
  const char* timeColumns;  // its columns with --rate, for the help: "time_s"; null without
  unsigned options;         // the FormatOption bits that apply to it
  bool dataset;             // sync's dataset may be of its files (the first such row, a new one's)
  // Returns its codecs for --compression between '|', the default first ("zlib|none"); null for a
  // format without the option.
  std::string (*compressions)();
  // Null when the format is in this build; else why not, for a usage error.
  const char* (*unavailable)();
  // The most outputs a log has with `settings`.
  std::size_t (*outputsMax)(const FormatSettings& settings);
  // Sets `names` to the outputs' names of the log named `logName` whose first module is `id`,
  // in the order they are written.
  void (*nameOutputs)(const FormatSettings& settings, const TezString& logName, std::uint16_t id,
                      std::vector<TezString>& names);
  // Makes `call.shared`, on the calling thread before any worker starts; null for a format that
  // shares nothing. Returns false when there is no memory for it. Throws nothing.
  bool (*prepareCall)(FormatCall& call);
  // Makes `scratch.own` on the worker's thread; null for a format that needs none. Returns false,
  // holding nothing, when there is no memory for it. Throws nothing.
  bool (*prepareScratch)(const FormatCall& call, FormatScratch& scratch);
  // Appends output `index` of `log` to `sink`, the outputs of a log in order, one after the other
  // on one thread. A format that makes a whole file in memory appends it at once. Returns false
  // with a reason. Throws nothing: a want of memory is a reason.
  bool (*write)(const FormatCall& call, FormatScratch& scratch, const LogToWrite& log,
                std::size_t index, OutputSink& sink, std::string& reason);
};

// Why `format` is not in this build, or null when it is.
inline const char* UnavailableReason(const OutputFormat& format) {
  return format.unavailable == nullptr ? nullptr : format.unavailable();
}
