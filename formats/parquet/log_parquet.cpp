/*
 * A log's interleaved samples are turned into separate columns held in the caller's buffers, and a
 * file description is built whose columns point at them. Each buffer gets its final size before a
 * column takes a span of it, since a later resize could move the memory. The tables are built
 * beforehand and only read here, while the buffers are overwritten by the next log.
 */
#include "formats/parquet/log_parquet.h"

#include "core/log_layout.h"
#include "core/slots.h"

namespace {

// One entry for every 16-bit value, so that no count can index past a table's end.
constexpr std::size_t kCodes = 65536;

// Needs format.rate to be set, as it is dereferenced unchecked; the caller tests it first.
void DescribeTimes(const LogParquetInput& input, const LogParquetFormat& format,
                   LogParquetBuffers& buffers) {
  const auto rows = static_cast<std::size_t>(input.samples);
  const SampleRate& rate = *format.rate;
  buffers.seconds.resize(rows);
  for (std::size_t sample = 0; sample < rows; ++sample) {
    // Each time is computed from the sample number, not added up, so rounding errors do not
    // accumulate.
    buffers.seconds[sample] = static_cast<double>(sample) / rate.perSecond;
  }
  buffers.times.resize(rows);
  // All rows start as null, which is how they stay when the log has no start.
  buffers.present.assign(rows, 0);
  if (input.start) {
    FillSampleTimes(StartSeconds(*input.start), rate, format.timeDigits, buffers.times,
                    buffers.present);
    // The writer takes the values of the present rows alone.
    std::size_t kept = 0;
    for (std::size_t sample = 0; sample < rows; ++sample) {
      // Compacts in place: `kept` never passes `sample`, so no unread time is overwritten. With
      // flags 1, 0, 1 the third time lands in slot 1 and `kept` ends at 2. The flags must be 0 or
      // 1, as they are added.
      buffers.times[kept] = buffers.times[sample];
      kept += buffers.present[sample];
    }
    buffers.times.resize(kept);
  } else {
    buffers.times.clear();
  }
  ParquetFile& file = buffers.file;
  file.columns.push_back(
      MakeColumn("time_s", ParquetType::kDouble, std::span<const double>(buffers.seconds)));
  ParquetColumn time =
      MakeColumn("time", ParquetType::kInt64, std::span<const std::int64_t>(buffers.times));
  time.annotation = format.timeDigits == 9 ? ParquetAnnotation::kTimestampNanosLocal
                                           : ParquetAnnotation::kTimestampMicrosLocal;
  // Optional even when no row is null, so the schema does not depend on the log's start.
  time.optional = true;
  time.present = buffers.present;
  time.delta = true;
  file.columns.push_back(std::move(time));
}

void DescribeMetadata(const LogParquetInput& input, const LogParquetFormat& format,
                      ParquetFile& file) {
  file.metadata.clear();
  file.metadata.emplace_back("tezconv.log", input.name);
  file.metadata.emplace_back("tezconv.first_module", std::to_string(input.id));
  if (input.start) {
    file.metadata.emplace_back("tezconv.start", FormatLogStart(*input.start, 'T'));
  }
  file.metadata.emplace_back("tezconv.samples", std::to_string(input.samples));
  file.metadata.emplace_back("tezconv.complete", input.complete ? "true" : "false");
  file.metadata.emplace_back("tezconv.scale", "value = count * 500 / 4095");
  if (format.rate) {
    file.metadata.emplace_back("tezconv.rate", format.rateText);
  }
}

}  // namespace

void BuildLogParquetTables(LogParquetTables& tables) {
  tables.engineering.resize(kCodes);
  tables.counts.resize(kCodes);
  // The counter is wider than 16 bits because a 16-bit one would wrap before reaching 65,536 and
  // loop forever.
  for (std::size_t count = 0; count < kCodes; ++count) {
    tables.engineering[count] = ScaleToEngineering(static_cast<std::uint16_t>(count));
    tables.counts[count] = static_cast<std::int32_t>(count);
  }
}

const ParquetFile& DescribeLogParquet(const LogParquetInput& input, const LogParquetFormat& format,
                                      const LogParquetTables& tables, LogParquetBuffers& buffers) {
  ParquetFile& file = buffers.file;
  const auto rows = static_cast<std::size_t>(input.samples);
  file.rows = input.samples;
  file.codec = format.codec;
  file.createdBy = format.createdBy;
  // The description is reused from log to log, so the previous log's columns have to go first.
  file.columns.clear();

  if (format.logColumn) {
    buffers.logCodes.assign(rows, 0);
    // This is a view of input.name, so that string must stay alive and unchanged for as long as
    // the column is used.
    buffers.logName = input.name;
    ParquetColumn log = MakeColumn("log", ParquetType::kByteArray,
                                   std::span<const std::string_view>(&buffers.logName, 1));
    log.annotation = ParquetAnnotation::kString;
    log.codes = buffers.logCodes;
    file.columns.push_back(std::move(log));
  }
  buffers.samples.resize(rows);
  for (std::size_t sample = 0; sample < rows; ++sample) {
    buffers.samples[sample] = static_cast<std::int32_t>(sample);
  }
  // The sample numbers and the times step evenly: a few bytes a block of 128 as deltas.
  ParquetColumn sample =
      MakeColumn("sample", ParquetType::kInt32, std::span<const std::int32_t>(buffers.samples));
  sample.delta = true;
  file.columns.push_back(std::move(sample));
  if (format.rate) {
    DescribeTimes(input, format, buffers);
  }

  // The channels' counts, a block of samples at a time: the block's records stay in the nearest
  // cache while each column takes its counts from them.
  const std::size_t channels = input.columns.size();
  // Sized once for all channels, before the pointer below is taken.
  buffers.codes.resize(rows * channels);
  std::uint16_t* codes = buffers.codes.data();
  constexpr std::size_t kBlockSamples = 256;
  for (std::size_t first = 0; first < rows; first += kBlockSamples) {
    // The last block may be short: 1000 rows end with samples 768 to 999.
    const std::size_t end = first + kBlockSamples < rows ? first + kBlockSamples : rows;
    for (std::size_t k = 0; k < channels; ++k) {
      // The channel's place in the first sample, doubled because a count takes two bytes; later
      // samples lie kSampleBytes apart.
      const std::uint8_t* value =
          input.log + 2 * ValueIndex(0, input.columns[k].position, input.columns[k].channel);
      std::uint16_t* column = codes + k * rows;
      for (std::size_t sample = first; sample < end; ++sample) {
        column[sample] = CountAt(value + sample * kSampleBytes, 0);
      }
    }
  }
  for (std::size_t k = 0; k < channels; ++k) {
    const CsvColumn& column = input.columns[k];
    std::string name = ChannelName(format.names, column.module, column.position, column.channel);
    // The codes are the same either way; `raw` only selects the table that gives them their
    // values.
    ParquetColumn channel = format.raw ? MakeColumn(std::move(name), ParquetType::kInt32,
                                                    std::span<const std::int32_t>(tables.counts))
                                       : MakeColumn(std::move(name), ParquetType::kFloat,
                                                    std::span<const float>(tables.engineering));
    channel.annotation = format.raw ? ParquetAnnotation::kUint16 : ParquetAnnotation::kNone;
    // Channel k owns one run of `rows` codes: with 1000 rows, channel 2 has entries 2000 to 2999.
    channel.codes = std::span<const std::uint16_t>(codes + k * rows, rows);
    file.columns.push_back(std::move(channel));
  }
  DescribeMetadata(input, format, file);
  return file;
}
