/*
 * Writes a log as one CSV file, plain or compressed while its rows are made. PrepareCsvCall builds
 * what the whole call shares, PrepareCsvScratch then allocates a worker's buffers from it, and
 * WriteCsvOutput uses both for one log after another. Rows are formatted into a fixed buffer a
 * chunk at a time and pass through Emit, which sends them to the sink directly or by way of the
 * compressor. The preparation steps return false when memory runs out; writing returns false with
 * a reason.
 */
#include "formats/csv_format.h"

#include <new>

#include "batch/output_names.h"
#include "core/csv_rows.h"
#include "core/log_layout.h"
#include "core/sample_time.h"

namespace {

// Rows of CSV made and written at a time: a chunk of all 24 channels stays near 200 KB.
constexpr int kChunkSamples = 1000;

// Filled by PrepareCsvCall and read through a const reference afterwards. `rate` stays empty
// without --rate, which also turns off the wall-clock buffers and column.
struct CsvShared : FormatCallState {
  CsvFormat format;
  CsvValueTexts texts;
  std::optional<SampleRate> rate;  // with --rate, for the wall-clock time
  int clockDigits = 0;             // its fraction digits
};

// Sized once and reused from log to log; `columns`, `offsets` and `present` are refilled for the
// log at hand, and what they held before has no meaning.
struct CsvScratch : FormatWorkerState {
  std::vector<char> rows;
  std::vector<CsvColumn> columns;
  std::vector<std::int64_t> offsets;  // each sample's from the log's start, with a start
  std::vector<std::uint8_t> present;
  Compressor compressor;  // with --compress
};

// Hands the CSV's bytes to `sink`, through the compressor when there is one.
bool Emit(CsvScratch& own, OutputSink& sink, std::string_view bytes, std::string& reason) {
  if (own.compressor.codec == Compression::kNone) {
    return AppendToSink(sink, bytes, reason);
  }
  // Success does not mean that these bytes have reached the sink: the codec may hold them until a
  // later chunk or FinishCompressedOutput. An error of the sink comes back through `why`.
  return CompressChunk(
      own.compressor, bytes,
      [&sink](std::string_view compressed, std::string& why) {
        return AppendToSink(sink, compressed, why);
      },
      reason);
}

}  // namespace

std::size_t CsvOutputsMax(const FormatSettings&) {
  return 1;
}

// The log "vemo00_x.txt" gives "vemo00_x.csv", and with gzip "vemo00_x.csv.gz".
void NameCsvOutputs(const FormatSettings& settings, const TezString& logName, std::uint16_t,
                    std::vector<TezString>& names) {
  names.clear();
  TezString name = NameWithExtension(logName, kCsvExtension);
  for (const char byte : CompressionEnding(settings.compress)) {
    name += static_cast<TezChar>(byte);
  }
  names.push_back(std::move(name));
}

bool PrepareCsvCall(FormatCall& call) {
  try {
    auto shared = std::make_unique<CsvShared>();
    shared->format.raw = call.settings.raw;
    shared->format.decimalComma = call.settings.decimalComma;
    shared->format.header = call.settings.header;
    shared->format.rate = call.settings.rate;
    shared->format.names = call.settings.names;
    if (call.settings.rate > 0.0) {
      // The command line has taken the text as a rate already.
      shared->rate = RateFromText(call.settings.rateText);
      shared->clockDigits = shared->rate ? ExactFractionDigits(*shared->rate) : 0;
    }
    // Comes after the fields of `format` are set, because the texts are built from it.
    BuildCsvValueTexts(shared->texts, shared->format);
    // Handed over last, so a failed allocation leaves call.shared as it was.
    call.shared = std::move(shared);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Needs call.shared, so PrepareCsvCall must have succeeded first.
bool PrepareCsvScratch(const FormatCall& call, FormatScratch& scratch) {
  const auto& shared = SharedOf<CsvShared>(call);
  try {
    auto own = std::make_unique<CsvScratch>();
    // Room for a full chunk of the longest rows. WriteCsvRows is given a start pointer and no
    // size, so this product is what keeps it within the buffer.
    own->rows.resize(static_cast<std::size_t>(kChunkSamples) *
                     CsvRowBytesMax(call.settings.columns.size(), shared.format));
    own->columns.reserve(call.settings.columns.size());
    if (shared.rate) {
      own->offsets.resize(kSampleCount);
      own->present.resize(kSampleCount);
    }
    if (call.settings.compress != Compression::kNone &&
        !MakeCompressor(call.settings.compress, own->compressor)) {
      return false;
    }
    scratch.own = std::move(own);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool WriteCsvOutput(const FormatCall& call, FormatScratch& scratch, const LogToWrite& log,
                    std::size_t, OutputSink& sink, std::string& reason) {
  const auto& shared = SharedOf<CsvShared>(call);
  auto& own = OwnOf<CsvScratch>(scratch);
  own.columns.clear();  // within the room reserved: no allocation
  for (const ChannelPick& column : log.columns) {
    // The id is widened to 32 bits before the position is added, so id 65535 and position 1 give
    // 65536 and do not wrap to 0.
    own.columns.push_back({column.position, column.channel,
                           std::uint32_t{log.id} + static_cast<std::uint32_t>(column.position)});
  }
  // A log whose name gives a start has its rows' wall-clock time.
  CsvTimes times;
  // Both are needed: the rate spaces the samples and the start places them on the clock.
  const bool wallClock = shared.rate && log.start;
  if (wallClock) {
    const auto samples = static_cast<std::size_t>(log.samples);
    times.startSeconds = StartSeconds(*log.start);
    times.digits = shared.clockDigits;
    // Views of the scratch buffers, not copies: what FillSampleTimes writes below is seen through
    // them. log.samples must not exceed kSampleCount, the size of those buffers.
    times.offsets = std::span<const std::int64_t>(own.offsets).first(samples);
    times.present = std::span<const std::uint8_t>(own.present).first(samples);
    FillSampleTimes(0, *shared.rate, shared.clockDigits,
                    std::span<std::int64_t>(own.offsets).first(samples),
                    std::span<std::uint8_t>(own.present).first(samples));
  }
  std::string header;
  try {
    header = CsvHeader(own.columns, shared.format, wallClock);
  } catch (const std::bad_alloc&) {
    reason = "no memory for its header";
    return false;
  }
  if (!Emit(own, sink, header, reason)) {
    return false;
  }
  // A log of 2500 samples goes out as rows 0 to 999, 1000 to 1999 and 2000 to 2499; one of no
  // samples gets its header alone.
  for (int first = 0; first < log.samples; first += kChunkSamples) {
    const int end = first + kChunkSamples < log.samples ? first + kChunkSamples : log.samples;
    const char* rowsEnd = WriteCsvRows(own.rows.data(), log.bytes.data(), first, end, own.columns,
                                       shared.format, shared.texts, wallClock ? &times : nullptr);
    if (!Emit(
            own, sink,
            std::string_view(own.rows.data(), static_cast<std::size_t>(rowsEnd - own.rows.data())),
            reason)) {
      // A compressed output needs no finish here: the failed CompressChunk has dropped it, and the
      // compressor can serve the next log.
      return false;
    }
  }
  // Without the finish, a compressed file would lack the codec's last bytes and its end mark.
  return own.compressor.codec == Compression::kNone ||
         FinishCompressedOutput(
             own.compressor,
             [&sink](std::string_view compressed, std::string& why) {
               return AppendToSink(sink, compressed, why);
             },
             reason);
}
