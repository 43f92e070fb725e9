// Writes logs as Parquet files through the library, with convert's options for Parquet, for the
// readers' checks before the command line has the format:
//   parquet_driver -o DIR [--compression C] [--raw] [--rate HZ] [-m 0|1|both] [-c N|all]
//                  [--partial] [--no-dictionary] LOG...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "log_layout.h"
#include "log_name.h"
#include "log_parquet.h"

namespace {

// Prints the message on standard error and returns 1, so that main can report a failure and end
// with its status in one return statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "parquet_driver: %s\n", message.c_str());
  return 1;
}

}  // namespace

// Every option is read before the first log is opened, so an option applies to all logs wherever
// it stands among them, and a repeated one takes its last value. The logs are then converted in
// turn; the first failure ends the run and leaves the files already written for earlier logs.
int main(int argc, char** argv) {
  std::string directory = ".";
  std::string codecName = "zstd";
  std::string rateText;
  std::string modules = "both";
  std::string channels = "all";
  bool raw = false;
  bool partial = false;
  bool dictionary = true;
  std::vector<std::string> logs;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    const bool valued =
        arg == "-o" || arg == "--compression" || arg == "--rate" || arg == "-m" || arg == "-c";
    // Each valued branch below reads argv[++k]. For an option in last place that would be
    // argv[argc], a null pointer, which a std::string must not be assigned from.
    if (valued && k + 1 == argc) {
      return Fail(arg + " needs a value");
    }
    if (arg == "-o") {
      directory = argv[++k];
    } else if (arg == "--compression") {
      codecName = argv[++k];
    } else if (arg == "--rate") {
      rateText = argv[++k];
    } else if (arg == "-m") {
      modules = argv[++k];
    } else if (arg == "-c") {
      channels = argv[++k];
    } else if (arg == "--raw") {
      raw = true;
    } else if (arg == "--partial") {
      partial = true;
    } else if (arg == "--no-dictionary") {
      dictionary = false;
    } else {
      logs.push_back(arg);
    }
  }
  LogParquetFormat format;
  format.raw = raw;
  format.codec = FindParquetCodec(codecName);
  format.createdBy = "tezconv version test";
  if (format.codec == nullptr) {
    return Fail("no codec " + codecName);
  }
  if (!rateText.empty()) {
    const std::optional<DecimalRate> rate = DecimalRateFromText(rateText);
    format.rate = std::strtod(rateText.c_str(), nullptr);
    // strtod gives 0 for text that does not start with a number, so the test for <= 0 refuses that
    // as well as zero and negative rates. The optional must be checked here, before it is
    // dereferenced.
    if (!rate || format.rate <= 0) {
      return Fail("bad rate " + rateText);
    }
    format.decimalRate = *rate;
  }
  LogParquetTables tables;
  BuildLogParquetTables(tables);
  LogParquetBuffers buffers;
  ParquetScratch scratch;
  for (const std::string& path : logs) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::vector<std::uint8_t> log((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (!in.is_open() || (log.size() != kLogBytes && !partial) || log.size() < kSampleBytes) {
      return Fail("cannot convert " + path);
    }
    const std::string name = path.substr(path.find_last_of('/') + 1);
    LogParquetInput input;
    input.log = log.data();
    // A longer log is cut at kLogBytes and the division drops a last sample that is only partly
    // there: 100 samples and one byte give 100.
    input.samples = static_cast<int>(std::min<std::size_t>(log.size(), kLogBytes) / kSampleBytes);
    input.complete = log.size() == kLogBytes;
    input.name = name;
    input.id = LogIdFromName(name);
    input.start = LogStartFromName(name);
    std::vector<CsvColumn> columns;
    for (int position = 0; position < kModulesPerLog; ++position) {
      if (modules != "both" && modules != std::to_string(position)) {
        continue;
      }
      for (int channel = 0; channel < kChannelsPerModule; ++channel) {
        if (channels == "all" || channels == std::to_string(channel)) {
          // The sum is made in 32 bits, so id 65,535 at position 1 gives 65,536 and does not wrap
          // to 0.
          columns.push_back(
              {position, channel, std::uint32_t{input.id} + static_cast<std::uint32_t>(position)});
        }
      }
    }
    input.columns = columns;
    ParquetFile file = DescribeLogParquet(input, format, tables, buffers);
    file.dictionary = dictionary;
    // Only the last extension goes; a name without a dot is kept whole. Logs with equal stems,
    // such as a/x.txt and b/x.bin, share x.parquet, and the later one replaces the earlier.
    const std::string stem = name.substr(0, name.find_last_of('.'));
    std::ofstream out(directory + "/" + stem + ".parquet", std::ios::binary);
    const ParquetWriteResult result =
        WriteParquetFile(file, scratch, [&](const void* data, std::size_t size) {
          out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
          return static_cast<bool>(out);
        });
    // Closing flushes what the stream still buffers, so it must come before the check of out, or a
    // failure in the last bytes would be missed.
    out.close();
    if (result != ParquetWriteResult::kWritten || !out) {
      return Fail("cannot write " + stem + ".parquet");
    }
  }
  return 0;
}
