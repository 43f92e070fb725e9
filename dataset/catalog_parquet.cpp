/*
 * Makes the dataset's log and channel tables in memory and encodes each as Parquet bytes. One pass
 * over the catalog's logs fills a builder for each column of both tables, a row at a time; small
 * helpers then turn the builders into column descriptions, and WriteFile encodes each table into a
 * string. Text columns hold views of the catalog's own strings wherever those are already UTF-8,
 * so the catalog must stay unchanged until both files are written.
 */
#include "dataset/catalog_parquet.h"

#include <deque>
#include <new>
#include <string_view>
#include <vector>

#include "core/log_name.h"
#include "core/log_start.h"
#include "core/sample_time.h"
#include "formats/parquet/parquet_writer.h"
#include "platform/native_text.h"
#include "text/utf8_text.h"

namespace {

// Indexed by the value of LogStatus, so the order must stay that of the enum: kConverted, kFailed,
// kGone.
constexpr const char* kStatusNames[] = {"converted", "failed", "gone"};

// Columns of one file, made a row at a time.
struct StringColumn {
  // Holds only the values given, while `present` has one mark a row: a value, a gap and a value
  // make two entries here and 1, 0, 1 there.
  std::vector<std::string_view> values;
  std::vector<std::uint8_t> present;
  // A deque, because appending to it leaves earlier strings where they are; in a vector, growth
  // could move them and leave the views in `values` dangling.
  std::deque<std::string> replaced;  // values that were not UTF-8, made so
  void Add(std::string_view value, bool given = true) {
    present.push_back(given ? 1 : 0);
    if (given) {
      // A reader refuses the whole file over one string that is not UTF-8 (a log's name).
      std::string text = Utf8Replaced(value);
      values.push_back(text == value ? value : std::string_view(replaced.emplace_back(text)));
    }
  }
};

template <typename T>
struct NumberColumn {
  std::vector<T> values;
  std::vector<std::uint8_t> present;
  void Add(T value, bool given = true) {
    present.push_back(given ? 1 : 0);
    if (given) {
      values.push_back(value);
    }
  }
};

template <typename T>
ParquetColumn Column(std::string name, ParquetType type, const std::vector<T>& values) {
  return MakeColumn(std::move(name), type, std::span<const T>(values));
}

ParquetColumn Optional(ParquetColumn column, const std::vector<std::uint8_t>& present) {
  column.optional = true;
  column.present = present;
  return column;
}

ParquetColumn Annotated(ParquetColumn column, ParquetAnnotation annotation) {
  column.annotation = annotation;
  return column;
}

// Without `optional` the marks in `present` are not passed on, so such a column needs a value in
// every row.
ParquetColumn Text(std::string name, const StringColumn& column, bool optional = false) {
  ParquetColumn made = Annotated(Column(std::move(name), ParquetType::kByteArray, column.values),
                                 ParquetAnnotation::kString);
  return optional ? Optional(std::move(made), column.present) : made;
}

bool WriteFile(ParquetFile& file, std::string& bytes, std::string& reason) {
  file.codec = ParquetCodecs().front();
  file.createdBy = "tezconv version " TEZCONV_VERSION;
  ParquetScratch scratch;
  bytes.clear();
  const ParquetWriteResult result =
      WriteParquetFile(file, scratch, [&](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
        return true;
      });
  if (result == ParquetWriteResult::kWritten) {
    return true;
  }
  reason = result == ParquetWriteResult::kOutOfMemory ? "no memory for the catalog"
                                                      : "the catalog cannot be made";
  return false;
}

// Rounds down, also before 1970, where plain division would round towards zero: -1,500 ns divides
// to -1 with a remainder of -500, and the 1 taken off gives -2.
std::int64_t Micros(std::int64_t nanoseconds) {
  return nanoseconds / 1000 - (nanoseconds % 1000 < 0 ? 1 : 0);
}

bool MakeFiles(const SyncCatalog& catalog, std::string& logsBytes, std::string& channelsBytes,
               std::string& reason) {
  StringColumn log;
  StringColumn path;
  NumberColumn<std::int32_t> device;
  NumberColumn<std::int64_t> start;
  NumberColumn<std::int64_t> bytes;
  NumberColumn<std::int64_t> mtime;
  NumberColumn<std::int32_t> samples;
  // Flags are bytes, not bool, since std::vector<bool> has no contiguous bools for a span to
  // cover.
  NumberColumn<std::uint8_t> complete;
  StringColumn status;
  StringColumn failure;
  StringColumn file;
  NumberColumn<std::int64_t> synced;

  StringColumn channelLog;
  NumberColumn<std::int32_t> channelDevice;
  NumberColumn<std::int32_t> module;
  NumberColumn<std::int32_t> moduleId;
  NumberColumn<std::int32_t> channel;
  NumberColumn<double> min;
  NumberColumn<double> max;
  NumberColumn<double> mean;
  NumberColumn<std::uint8_t> constant;
  NumberColumn<std::int64_t> above;

  // Binds by reference: a copy of the name or entry would die at the end of the round, with views
  // of it still in the columns.
  for (const auto& [name, entry] : catalog.logs) {
    const TezString nativeName = NativeName(name);
    const std::uint16_t id = LogIdFromName(nativeName);
    const std::optional<LogStart> logStart = LogStartFromName(nativeName);
    const bool dated = logStart.has_value();
    const std::int64_t startMicros = dated ? StartSeconds(*logStart) * 1000000 : 0;
    log.Add(name);
    path.Add(entry.path);
    device.Add(id);
    // An undated log adds a 0 mark and no value, so the placeholder 0 in startMicros never reaches
    // the file as 1970.
    start.Add(startMicros, dated);
    bytes.Add(static_cast<std::int64_t>(entry.bytes));
    mtime.Add(Micros(entry.modified));
    samples.Add(entry.samples);
    complete.Add(entry.complete ? 1 : 0);
    status.Add(kStatusNames[static_cast<int>(entry.status)]);
    failure.Add(entry.reason, entry.status == LogStatus::kFailed);
    // Depends on `converted`, not on the status, so a gone log that was converted still names its
    // data file.
    file.Add(entry.file, entry.converted && !entry.file.empty());
    synced.Add(Micros(entry.synced));
    for (std::size_t k = 0; k < entry.channels.size(); ++k) {
      const ChannelFigures& figures = entry.channels[k];
      // Channels lie module after module: index kChannelsPerModule of a log with id 20 is module
      // 1, module_id 21, channel 0.
      const auto place = static_cast<std::int32_t>(k / kChannelsPerModule);
      channelLog.Add(name);
      channelDevice.Add(id);
      module.Add(place);
      moduleId.Add(id + place);
      channel.Add(static_cast<std::int32_t>(k % kChannelsPerModule));
      min.Add(figures.min);
      max.Add(figures.max);
      mean.Add(figures.mean);
      constant.Add(figures.constant ? 1 : 0);
      above.Add(figures.aboveTwelveBits);
    }
  }

  ParquetFile logs;
  logs.rows = static_cast<std::int64_t>(catalog.logs.size());
  logs.columns = {
      Text("log", log),
      Text("path", path),
      Column("device", ParquetType::kInt32, device.values),
      Optional(Annotated(Column("start", ParquetType::kInt64, start.values),
                         ParquetAnnotation::kTimestampMicrosLocal),
               start.present),
      Column("bytes", ParquetType::kInt64, bytes.values),
      Annotated(Column("mtime", ParquetType::kInt64, mtime.values),
                ParquetAnnotation::kTimestampMicrosUtc),
      Column("samples", ParquetType::kInt32, samples.values),
      Column("complete", ParquetType::kBoolean, complete.values),
      Text("status", status),
      Text("reason", failure, true),
      Text("file", file, true),
      Annotated(Column("synced", ParquetType::kInt64, synced.values),
                ParquetAnnotation::kTimestampMicrosUtc),
  };
  logs.metadata = {{"tezconv.format", catalog.schema.format},
                   {"tezconv.rate", catalog.schema.rate},
                   {"tezconv.raw", catalog.schema.raw ? "true" : "false"}};
  if (!WriteFile(logs, logsBytes, reason)) {
    return false;
  }

  ParquetFile channels;
  // `channel` gets a value in every row, so its count is the row count; a log without channels
  // adds none.
  channels.rows = static_cast<std::int64_t>(channel.values.size());
  channels.columns = {
      Text("log", channelLog),
      Column("device", ParquetType::kInt32, channelDevice.values),
      Column("module", ParquetType::kInt32, module.values),
      Column("module_id", ParquetType::kInt32, moduleId.values),
      Column("channel", ParquetType::kInt32, channel.values),
      Column("min", ParquetType::kDouble, min.values),
      Column("max", ParquetType::kDouble, max.values),
      Column("mean", ParquetType::kDouble, mean.values),
      Column("constant", ParquetType::kBoolean, constant.values),
      Column("above_4095", ParquetType::kInt64, above.values),
  };
  return WriteFile(channels, channelsBytes, reason);
}

}  // namespace

bool CatalogParquetFiles(const SyncCatalog& catalog, std::string& logs, std::string& channels,
                         std::string& reason) {
  // Filling the columns allocates too, before the writer has any result to give, so a want of
  // memory there is caught here and told in the same words.
  try {
    return MakeFiles(catalog, logs, channels, reason);
  } catch (const std::bad_alloc&) {
    reason = "no memory for the catalog";
    return false;
  }
}
