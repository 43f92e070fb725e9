/*
 * Fits the Parquet writer to the steps of an output format: naming the file, preparing, writing.
 * PrepareParquetCall leaves the settings and tables in call.shared, and PrepareParquetScratch
 * leaves reusable buffers in scratch.own; WriteParquetOutput takes both back, so both must have
 * succeeded before it runs. It has the log described as a ParquetFile, then passes that to
 * WriteParquetFile, whose bytes go on to the sink. These three functions turn std::bad_alloc into
 * a false return.
 */
#include "formats/parquet_format.h"

#include <new>

#include "batch/output_names.h"
#include "formats/parquet/log_parquet.h"
#include "platform/native_text.h"
#include "text/utf8_text.h"

namespace {

struct ParquetShared : FormatCallState {
  LogParquetFormat format;
  LogParquetTables tables;
};

struct ParquetOwn : FormatWorkerState {
  LogParquetBuffers buffers;
  ParquetScratch scratch;
  std::vector<CsvColumn> columns;
};

}  // namespace

// Joins the codecs' names with '|' in the order of ParquetCodecs(), whose first entry is the one
// PrepareParquetCall takes by default.
std::string ParquetCompressions() {
  std::string names;
  for (const ParquetCodec* codec : ParquetCodecs()) {
    if (!names.empty()) {
      names += '|';
    }
    names += codec->name;
  }
  return names;
}

// Must agree with the single name NameParquetOutputs gives; with one output, WriteParquetOutput
// has no use for its index.
std::size_t ParquetOutputsMax(const FormatSettings&) {
  return 1;
}

void NameParquetOutputs(const FormatSettings&, const TezString& logName, std::uint16_t,
                        std::vector<TezString>& names) {
  names.clear();
  names.push_back(NameWithExtension(logName, kParquetExtension));
}

bool PrepareParquetCall(FormatCall& call) {
  const FormatSettings& settings = call.settings;
  try {
    auto shared = std::make_unique<ParquetShared>();
    LogParquetFormat& format = shared->format;
    format.raw = settings.raw;
    format.names = settings.names;
    format.logColumn = settings.logColumn;
    // Without a positive rate, all three rate fields keep their defaults, whatever rateText holds.
    if (settings.rate > 0.0) {
      // The command line has taken the text as a rate already.
      format.rate = RateFromText(settings.rateText);
      format.rateText = settings.rateText;
      format.timeDigits = settings.timeDigits;
    }
    // The command line takes only the names of this build's codecs; none given, the default.
    format.codec = settings.compression.empty() ? ParquetCodecs().front()
                                                : FindParquetCodec(settings.compression);
    // A null from the lookup falls back to the default codec too, with no message.
    if (format.codec == nullptr) {
      format.codec = ParquetCodecs().front();
    }
    format.createdBy = "tezconv version " TEZCONV_VERSION;
    BuildLogParquetTables(shared->tables);
    // Handed over only when fully built: if an allocation throws earlier, call.shared stays as it
    // was.
    call.shared = std::move(shared);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool PrepareParquetScratch(const FormatCall& call, FormatScratch& scratch) {
  try {
    const auto rows = static_cast<std::size_t>(kSampleCount);
    auto own = std::make_unique<ParquetOwn>();
    own->columns.reserve(call.settings.columns.size());
    // Room for a whole log's columns, so that no log allocates.
    own->buffers.samples.reserve(rows);
    own->buffers.seconds.reserve(rows);
    own->buffers.times.reserve(rows);
    own->buffers.present.reserve(rows);
    // One code for each row of each channel, so three channels take 3 * kSampleCount.
    own->buffers.codes.reserve(rows * call.settings.columns.size());
    own->buffers.logCodes.reserve(call.settings.logColumn ? rows : 0);
    // Eight bytes a row, as for a column of doubles, and 64 bytes over.
    own->scratch.page.reserve(rows * sizeof(double) + 64);
    own->scratch.compressed.reserve(rows * sizeof(double) + 64);
    own->scratch.indices.reserve(rows);
    own->scratch.ranks.reserve(65536);
    // Resized, where the other buffers are only reserved: its 65,536 elements exist from the
    // start, while ranks merely has room for as many.
    own->scratch.seen.resize(65536);
    scratch.own = std::move(own);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool WriteParquetOutput(const FormatCall& call, FormatScratch& scratch, const LogToWrite& log,
                        std::size_t, OutputSink& sink, std::string& reason) {
  // The call's state is only read here, while own is overwritten for each log and so can serve
  // just one log at a time.
  const auto& shared = SharedOf<ParquetShared>(call);
  auto& own = OwnOf<ParquetOwn>(scratch);
  own.columns.clear();  // within the room reserved: no allocation
  for (const ChannelPick& column : log.columns) {
    // The third number is the log's id plus the column's position: id 5 and position 2 give 7.
    own.columns.push_back({column.position, column.channel,
                           std::uint32_t{log.id} + static_cast<std::uint32_t>(column.position)});
  }
  ParquetWriteResult result = ParquetWriteResult::kOutOfMemory;
  try {
    LogParquetInput input;
    input.log = log.bytes.data();
    input.samples = log.samples;
    input.complete = log.complete;
    input.name = Utf8Replaced(NameBytes(log.name));
    input.id = log.id;
    input.start = log.start;
    input.columns = own.columns;
    const ParquetFile& file = DescribeLogParquet(input, shared.format, shared.tables, own.buffers);
    result = WriteParquetFile(file, own.scratch, [&](const void* data, std::size_t size) {
      return AppendToSink(sink, std::string_view(static_cast<const char*>(data), size), reason);
    });
  } catch (const std::bad_alloc&) {
    // Also reached when building the input or describing the log runs out of memory, so those
    // failures give the same reason as one reported by WriteParquetFile.
    result = ParquetWriteResult::kOutOfMemory;
  }
  // Each failure must leave a reason for the caller; kInvalid breaks out to the general one after
  // the switch.
  switch (result) {
    case ParquetWriteResult::kWritten:
      return true;
    case ParquetWriteResult::kSinkFailed:
      return false;  // the sink has said why
    case ParquetWriteResult::kOutOfMemory:
      reason = "no memory for its Parquet file";
      return false;
    case ParquetWriteResult::kInvalid:
      break;
  }
  reason = "its Parquet file cannot be made";
  return false;
}
