// Runs of `tezconv convert` as a script would make them (the command lines every command shares
// are in cli_batch_test.cpp): the outputs against the dialogue's files and against an independent
// computation, and the faults a batch must survive (a full disk, an interrupt, odd names, a FIFO).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/exact_text.h"
#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

// A log of its own for each seed: the full-range log turned by a number of bytes that moves
// counts between samples and channels (cheap, for the sanitizer builds).
std::string SeededLog(unsigned seed) {
  std::string log = FullRangeLog();
  // A step of 4802 bytes is 100 samples of 48 bytes plus one 2-byte count, so seed 3 moves the log
  // on by 300 samples and 3 channels, and every count stays whole. Seed 0 leaves the log as it is.
  // The turning point has to lie within the log, which bounds the seeds a caller may use.
  std::rotate(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(seed) * 4802, log.end());
  return log;
}

// Callers give what follows `convert` on the command line. Relative paths in the arguments count
// from `directory`, which is why the tests look for the outputs under the same scratch path.
ProgramResult Convert(const fs::path& directory, std::vector<std::string> arguments,
                      ProgramOptions options = {}) {
  return RunCommandLine(directory, "convert", std::move(arguments), std::move(options));
}

// The field text of a count in the CSV, computed independently of the program, once a count.
std::string EngField(std::uint16_t count) {
  // One entry for each 16-bit count, filled on first use and kept for the whole test process. An
  // empty string marks a count not computed yet. Filling is unguarded, so calls must come from one
  // thread.
  static std::vector<std::string> texts(65536);
  std::string& text = texts[count];
  if (text.empty()) {
    text = ExactTwoDecimals(EngineeringValue(count));
  }
  // Handed out by value: callers change the text they get (a decimal comma, for one) and must not
  // change the cached one.
  return text;
}

TEST(ConvertCommandLine, NetcdfFilesAndTheirOptions) {
  // What the files hold is the readers' check (netcdf_readers_check.py); here, the command line.
  if (!TEZCONV_NETCDF) {
    const char* ci = std::getenv("CI");
    ASSERT_FALSE(ci != nullptr && std::string(ci) == "true") << "CI builds the netcdf format";
    GTEST_SKIP() << "built without libnetcdf";
  }
  const std::string nc = "vemo00_20140302103951.nc";
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    int exitCode;
    std::string errors;  // how standard error begins
    // Every name expected in the folder besides the log; empty for a command line that must be
    // refused before it makes anything.
    std::set<std::string> outputs;
  };
  const Case cases[] = {
      {"the default compression", {"-q", "-f", "netcdf", kLogName}, {}, 0, "", {nc}},
      {"none, raw counts at a rate",
       {"-q", "-f", "netcdf", "--compression", "none", "--raw", "--rate", "10", kLogName},
       {},
       0,
       "",
       {nc}},
      {"no folder for temporary files: none is needed",
       {"-q", "-f", "netcdf", kLogName},
       {"TMPDIR=/nonexistent-tezconv-directory"},
       0,
       "",
       {nc}},
      {"a CSV option",
       {"-f", "netcdf", "--no-header", kLogName},
       {},
       2,
       "tezconv: --no-header applies to the csv format only\n",
       {}},
      {"the other CSV option",
       {"-f", "netcdf", "--decimal-comma", kLogName},
       {},
       2,
       "tezconv: --decimal-comma applies to the csv format only\n",
       {}},
      {"an unknown codec",
       {"-f", "netcdf", "--compression", "zstd", kLogName},
       {},
       2,
       "tezconv: --compression: the netcdf format takes zlib or none, not 'zstd'\n",
       {}},
      {"a compression for the CSV",
       {"--compression", "zlib", kLogName},
       {},
       2,
       "tezconv: --compression applies to the parquet and netcdf formats only\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A folder of its own for each case, so that a file made by an earlier case cannot pass for
    // the output of this one.
    const ScratchDirectory dir;
    WriteBytes(dir.path / kLogName, ConstantLog(4095));
    ProgramOptions options;
    options.environment = c.environment;
    const ProgramResult run = Convert(dir.path, c.arguments, options);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Comparing only the expected beginning lets an empty expectation match any text, so the next
    // line asks as well that standard error be empty exactly when nothing is expected there.
    EXPECT_EQ(run.errors.substr(0, c.errors.size()), c.errors) << run.errors;
    EXPECT_EQ(run.errors.empty(), c.errors.empty()) << run.errors;
    EXPECT_EQ(run.output, "");
    std::set<std::string> made = NamesIn(dir.path);
    // With the log taken out, what is left is what the run made. A temporary left behind would
    // show up here as an extra name.
    made.erase(kLogName);
    EXPECT_EQ(made, c.outputs);
    if (!c.outputs.empty()) {
      // An HDF5 file, whole: its signature first.
      EXPECT_EQ(ReadBytes(dir.path / nc).substr(0, 8), "\x89HDF\r\n\x1a\n");
    }
  }
}

TEST(ConvertCommandLine, TheSummaryCountsFailuresBeforeAndDuringTheBatch) {
  // A clash fails before any log is read, a missing log while the workers run.
  const ScratchDirectory dir;
  Put(dir.path / kLogName, ConstantLog(1));
  Put(dir.path / "other" / kLogName, ConstantLog(2));
  // The first two logs share a base name and so would both be converted to the same CSV in the
  // current folder: the second is refused. Together with the missing file that makes two failures
  // beside one converted log.
  const ProgramResult run = Convert(dir.path, {kLogName, "other/" + kLogName, "missing.txt"});
  EXPECT_EQ(run.exitCode, 1);
  const std::vector<std::string> lines = Lines(run.errors);
  // One line for each failure and then the summary. The texts of the two failures are not compared
  // here, only the summary, which has to come last.
  ASSERT_EQ(lines.size(), 3U) << run.errors;
  const std::string head = "converted 1 log (2.9 MB) into 1 file in ";
  const std::string tail = " s; 2 failed";
  // The seconds between the two parts differ from run to run, so only what stands before and after
  // them is compared.
  EXPECT_TRUE(lines[2].starts_with(head) && lines[2].ends_with(tail)) << lines[2];
}

TEST(ConvertCommandLine, VersionOnStandardOutput) {
  const ScratchDirectory dir;
  ProgramOptions options;
  options.arguments = {"--version"};
  const ProgramResult run = RunProgram(dir.path, options);
  EXPECT_EQ(run.exitCode, 0);
  // Only the program's name and the space after it are fixed, so that a new version number needs
  // no change here.
  EXPECT_EQ(run.output.substr(0, 8), "tezconv ");
  EXPECT_EQ(run.errors, "");
}

// The dialogue run's two files for one module and channel of `log`.
std::map<std::string, std::string> DialogueFiles(const std::string& log, int selection,
                                                 int channel) {
  const ScratchDirectory dir;
  WriteBytes(dir.path / kLogName, log);
  // The string is a whole dialogue on standard input, one answer a line: the log's name, the
  // module selection, the channel. Selection 1 and channel 11 give the log's name, then "1", then
  // "11".
  const ProgramResult run = RunProgram(dir.path, {kLogName + "\n" + std::to_string(selection) +
                                                  "\n" + std::to_string(channel) + "\n"});
  // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and so do not
  // compile in a function that returns one. After a failure the caller still gets whatever files
  // there are.
  EXPECT_EQ(run.exitCode, 0);
  std::map<std::string, std::string> files = FilesIn(dir.path);
  files.erase(kLogName);
  return files;
}

TEST(ConvertSlots, TheDialoguesBytesForEachModuleAndChannel) {
  struct Case {
    const char* label;
    std::string log;
    int selection;
    int channel;
  };
  // The short log has 1234 whole samples and 30 bytes, that is 15 of the 24 counts of one more.
  // The long log has 96 bytes too many, which are two samples. The other logs have the regular
  // length.
  const Case cases[] = {
      {"counts over the whole 16-bit range", FullRangeLog(), 0, 0},
      {"second module", FullRangeLog(), 1, 11},
      {"a middle channel", PositionLog(), 0, 5},
      {"a short log that ends inside a sample", FullRangeLog().substr(0, 1234 * 48 + 30), 1, 0},
      {"a long log", FullRangeLog() + std::string(96, '\x7f'), 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchDirectory dir;
    WriteBytes(dir.path / kLogName, c.log);
    // The short and the long log need --partial to be accepted at all. It is given in every case,
    // so the regular logs also show that it does not change their bytes.
    const ProgramResult run =
        Convert(dir.path, {"-q", "--partial", "-f", "slots", "-m", std::to_string(c.selection),
                           "-c", std::to_string(c.channel), "-o", "out", kLogName});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::map<std::string, std::string> cli = FilesIn(dir.path / "out");
    const std::map<std::string, std::string> dialogue =
        DialogueFiles(c.log, c.selection, c.channel);
    // The dialogue names both modules' files with the log's id; convert names them with each
    // module's own number, here id 0 + selection.
    ASSERT_EQ(dialogue.size(), 2U);
    for (const auto& [name, bytes] : dialogue) {
      std::string ours = name;
      // The first 7 characters are "module" and one digit. For selection 1 a dialogue name that
      // starts with module0_ch11 is looked up as module1_ch11; the rest of the name has to agree
      // as it stands.
      ours.replace(0, 7, "module" + std::to_string(c.selection));
      // The name is checked first because the map's [] on the next line would add an empty entry
      // for a missing one and report different bytes instead of a missing file.
      ASSERT_EQ(cli.count(ours), 1U) << ours;
      // Compared as a truth value, so that a difference prints the file's name and not two whole
      // slot files.
      EXPECT_TRUE(cli[ours] == bytes) << ours;
    }
  }
}

// The text of slot `n` of a slot file: up to its line end or zero byte, at most `width` bytes (a
// longer text loses its end under the next slot's).
std::string SlotText(const std::string& file, std::size_t n, std::size_t width) {
  // Slots have a fixed width, so slot n starts at n * width with no search for line ends. A start
  // past the end of the file makes substr throw, which fails the test.
  std::string text = file.substr(n * width, width);
  // npos is the largest size, so the smaller of the two results is the first terminator found, and
  // a slot without one keeps its full width. A raw slot of 5 bytes holding two spaces, "7", a line
  // end and a zero byte is cut to "  7" here and to "7" by the next line.
  text = text.substr(0, std::min(text.find('\n'), text.find('\0')));
  // For a text of spaces alone the search gives npos, and the erase then leaves an empty string.
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// Converts one log three ways into separate folders and then checks every count in five respects:
// the sample number, the engineering field against the independent computation and against the
// slot file, and the raw field against the count and against its slot file. An error shared by the
// CSV and the slots would still show against the computed text.
TEST(ConvertCsv, EveryValueIsTheSlotTextOfItsSample) {
  const ScratchDirectory dir;
  WriteBytes(dir.path / kLogName, FullRangeLog());
  ASSERT_EQ(Convert(dir.path, {"-q", "-o", "eng", kLogName}).exitCode, 0);
  ASSERT_EQ(Convert(dir.path, {"-q", "--raw", "-o", "raw", kLogName}).exitCode, 0);
  ASSERT_EQ(Convert(dir.path, {"-q", "-f", "slots", "-o", "slots", kLogName}).exitCode, 0);
  const std::vector<std::string> eng = Lines(ReadBytes(dir.path / "eng/vemo00_20140302103951.csv"));
  const std::vector<std::string> raw = Lines(ReadBytes(dir.path / "raw/vemo00_20140302103951.csv"));
  ASSERT_EQ(eng.size(), 1U + kLogSamples);
  ASSERT_EQ(raw.size(), 1U + kLogSamples);
  std::string header = "sample";
  for (int v = 0; v < 24; ++v) {
    // Values run through the channels of the first module and then of the second, 12 to a module:
    // v = 13 is module1_ch1.
    header += ",module" + std::to_string(v / 12) + "_ch" + std::to_string(v % 12);
  }
  EXPECT_EQ(eng[0], header);
  EXPECT_EQ(raw[0], header);
  // Both loops stop at five wrong values. A mistake in the format would otherwise report a failure
  // for every one of the 24 values of every sample.
  std::size_t wrong = 0;
  for (int v = 0; v < 24 && wrong < 5; ++v) {
    const std::string prefix = "module" + std::to_string(v / 12) + "_ch" + std::to_string(v % 12);
    const fs::path slots = dir.path / "slots";
    const std::string engSlots = ReadBytes(slots / (prefix + "_eng_").append(kLogName));
    const std::string rawSlots = ReadBytes(slots / (prefix + "_raw_").append(kLogName));
    const std::vector<std::uint16_t> counts = CountsOf(FullRangeLog(), v);
    for (std::size_t j = 0; j < kLogSamples && wrong < 5; ++j) {
      // Column 0 is the sample number, so value v stands after v + 1 commas: for v = 0 the loop
      // runs once and `at` lands behind the first comma. In the last column no comma follows, and
      // the length computed from npos is cut by substr at the end of the line.
      const auto field = [&](const std::string& line) {
        std::size_t at = 0;
        for (int skip = 0; skip <= v; ++skip) {
          at = line.find(',', at) + 1;
        }
        return line.substr(at, line.find(',', at) - at);
      };
      const std::string engField = field(eng[j + 1]);
      const std::string rawField = field(raw[j + 1]);
      const bool same = eng[j + 1].starts_with(std::to_string(j) + ",") &&
                        engField == EngField(counts[j]) && engField == SlotText(engSlots, j, 7) &&
                        rawField == std::to_string(counts[j]) &&
                        rawField == SlotText(rawSlots, j, 5);
      if (!same) {
        ++wrong;
        ADD_FAILURE() << "value " << v << " of sample " << j << ": csv " << engField << " / "
                      << rawField << ", count " << counts[j];
      }
    }
  }
}

TEST(ConvertCsv, RateDecimalCommaAndNoHeader) {
  const ScratchDirectory dir;
  // Counts whose values have decimals: 1 gives 0.12, 4,095 gives 500.00.
  const std::string log = MakeLog(
      kLogSamples, [](int j, int v) { return static_cast<std::uint16_t>(j % 2 == 0 ? v : 4095); });
  WriteBytes(dir.path / "vemo07_x.txt", log);
  // Module selection 1 with channels 0 and 2 picks values 12 and 14 of each sample. The log's name
  // carries id 7, so its second module is number 8 in the header.
  ASSERT_EQ(Convert(dir.path, {"-q", "-m", "1", "-c", "0,2", "--rate", "8", "--decimal-comma",
                               "vemo07_x.txt"})
                .exitCode,
            0);
  const std::vector<std::string> lines = Lines(ReadBytes(dir.path / "vemo07_x.csv"));
  ASSERT_EQ(lines.size(), 1U + kLogSamples);
  // With a decimal comma the fields are separated by semicolons, as a comma between them could not
  // be told from one inside a number.
  EXPECT_EQ(lines[0], "sample;time_s;module8_ch0;module8_ch2");
  // Even samples hold the value's own index, so sample 0 has the counts 12 and 14. Replacing the
  // character at index 1 works because both values have one digit before the point.
  EXPECT_EQ(lines[1],
            "0;0;" + EngField(12).replace(1, 1, ",") + ";" + EngField(14).replace(1, 1, ","));
  // Sample 1 at a rate of 8 is at 1/8 = 0.125 s, and an odd sample holds 4095 in every channel.
  EXPECT_EQ(lines[2], "1;0,125;500,00;500,00");
  ASSERT_EQ(Convert(dir.path, {"-q", "--no-header", "--raw", "-c", "3", "-m", "0", "-o", "raw",
                               "vemo07_x.txt"})
                .exitCode,
            0);
  const std::string raw = ReadBytes(dir.path / "raw/vemo07_x.csv");
  // The 15 characters are the first three rows, 4 + 7 + 4 with their line ends. Without a header
  // the file starts with sample 0, and the raw counts alternate between 3, the index of the chosen
  // channel, and 4095.
  EXPECT_EQ(raw.substr(0, 15), "0,3\n1,4095\n2,3\n");
  // Lines end with a bare line feed, and no zero byte gets into the text, here over the whole file
  // and not only its first rows.
  EXPECT_EQ(raw.find('\r'), std::string::npos);
  EXPECT_EQ(raw.find('\0'), std::string::npos);
}

// The footer's tezconv.complete from the size the file really has, as info says (the readers'
// check reads the rest of the metadata): one sample more than a log, or a file that tells no size
// and reads on, is no complete log, for info either.
TEST(ConvertParquet, CompleteOnlyForALogOfExactlyItsSize) {
  struct Case {
    const char* log;  // a name in the scratch, or a path of the system
    int samples;      // of the log written; 0: none written
    bool partial;
    const char* complete;  // "": refused
    const char* refusal;
  };
  const Case cases[] = {
      {"vemo00_20140302103951.txt", kLogSamples, false, "true", ""},
      {"vemo00_20140302103951.txt", kLogSamples + 1, true, "false", ""},
      {"vemo00_20140302103951.txt", kLogSamples - 1, true, "false", ""},
      {"/proc/self/pagemap", 0, true, "false", ""},
      {"/proc/self/pagemap", 0, false, "",
       "tezconv: /proc/self/pagemap: its size is told as 0 bytes but it reads 2,880,000 bytes or "
       "more (--partial converts its whole samples)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.log) + " of " + std::to_string(c.samples));
    // The cases on /proc/self/pagemap need a file that reports size 0 and still delivers data. On
    // a system without it they are passed over and the others still run.
    if (c.samples == 0 && !fs::exists(c.log)) {
      continue;
    }
    const ScratchDirectory dir;
    if (c.samples > 0) {
      WriteBytes(dir.path / c.log, MakeLog(c.samples, [](int j, int v) {
                   return static_cast<std::uint16_t>((j + v) % 4096);
                 }));
    }
    std::vector<std::string> arguments = {"-q", "-f", "parquet", "-o", "out", c.log};
    if (c.partial) {
      arguments.insert(arguments.begin(), "--partial");
    }
    const ProgramResult run = Convert(dir.path, arguments);
    ProgramOptions described;
    described.arguments = {"info", "--json", c.log};
    const ProgramResult info = RunProgram(dir.path, described);
    // A refused log has no expected footer value, but info must still call it incomplete, so
    // everything other than "true" is looked for as false.
    const std::string told = std::string(c.complete) == "true" ? "true" : "false";
    EXPECT_NE(info.output.find("\"complete\":" + told + ","), std::string::npos) << info.output;
    // The empty string marks the case without --partial, where the conversion must fail with
    // exactly this message. There is no Parquet file to look into, so the loop goes on.
    if (c.complete[0] == 0) {
      EXPECT_EQ(run.exitCode, 1);
      EXPECT_EQ(run.errors, c.refusal);
      continue;
    }
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The output is named after the last part of the path without its extension:
    // /proc/self/pagemap gives out/pagemap.parquet, and nothing is written beside the input.
    const std::string stem = fs::path(c.log).stem().string();
    const std::string file = ReadBytes(dir.path / "out" / (stem + ".parquet"));
    // A key-value pair of the footer: two Thrift strings (field header 0x18, then the length).
    const std::string value = c.complete;
    // The length goes in as a single byte, which is enough for a Thrift compact length below 128:
    // "true" is preceded by byte 4 and "false" by byte 5. The literal ends right after \x18 so
    // that no further character can be read as part of the escape.
    const std::string pair =
        std::string("tezconv.complete\x18") + static_cast<char>(value.size()) + value;
    EXPECT_NE(file.find(pair), std::string::npos);
  }
}

// --rate and --time-unit on the command line: the one grammar of a rate, every digit or a reason.
TEST(ConvertCommandLine, RatesAndTimeUnits) {
  const ScratchDirectory dir;
  WriteBytes(dir.path / "vemo00_20140302103951.txt", FullRangeLog());
  struct Case {
    std::vector<std::string> options;
    int exitCode;
    const char* error;  // the start of the error line
  };
  // The first rate is above one sample per nanosecond and has a long fraction, yet stays within
  // the digit limit. The refused one has 37 digits, one more than is allowed. The last case shows
  // that hexadecimal is no rate, though C's own number parsing would take it.
  const Case cases[] = {
      {{"-f", "parquet", "--rate", "2000000000.00000000000000000001", "--time-unit", "ns"}, 0, ""},
      {{"-f", "parquet", "--rate", "1e3", "--time-unit", "us"}, 0, ""},
      {{"-f", "parquet", "--time-unit", "ns"},
       2,
       "tezconv: --time-unit needs --rate: without a rate there is no time column"},
      {{"-f", "csv", "--rate", "1000", "--time-unit", "ns"},
       2,
       "tezconv: --time-unit applies to the parquet format only"},
      {{"-f", "parquet", "--rate", "1000", "--time-unit", "ms"}, 2, "tezconv: --time-unit: "},
      {{"-f", "parquet", "--rate", "1234567890123456789012345678901234567"},
       2,
       "tezconv: --rate: the rate 1234567890123456789012345678901234567 has more than 36 "
       "significant digits"},
      {{"--rate", "0x10"}, 2, "tezconv: --rate: the rate must be a number above 0, not '0x10'"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-q", "-o", "out"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("vemo00_20140302103951.txt");
    const ProgramResult run = Convert(dir.path, arguments);
    // Index 3 is the first option of the case, so 4 is its value and 5 the next option: "parquet
    // --rate" for the first case. In the last case, which has one option, index 5 is the log's
    // name.
    SCOPED_TRACE(arguments[4] + " " + (arguments.size() > 5 ? arguments[5] : ""));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    // Only the beginning is compared, so for the accepted rates, whose expected text is empty, it
    // is the exit code that decides.
    EXPECT_EQ(run.errors.substr(0, std::string(c.error).size()), c.error) << run.errors;
  }
}

// With a rate, a log whose name gives a start has its rows' wall-clock time after time_s, in the
// digits the rate needs; --decimal-comma and --no-header shape it as every field.
TEST(ConvertCsv, WallClockTimeWithARateAndAStart) {
  const ScratchDirectory dir;
  WriteBytes(dir.path / "vemo00_20140302103951.txt", PositionLog());
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> lines;  // the first ones
  };
  // The position log counts on through the samples, so channel 3 of module 0 is 3 in sample 0 and
  // 24 + 3 = 27 in sample 1. The fraction follows the rate: 1000 needs three digits, 3 never comes
  // out even and gets nine, and 0.5 puts the samples 2 s apart and needs none.
  const Case cases[] = {
      {{"--rate", "1000"},
       {"sample,time_s,time,module0_ch3", "0,0,2014-03-02T10:39:51.000,3",
        "1,0.001,2014-03-02T10:39:51.001,27"}},
      {{"--rate", "1000", "--decimal-comma"},
       {"sample;time_s;time;module0_ch3", "0;0;2014-03-02T10:39:51,000;3",
        "1;0,001;2014-03-02T10:39:51,001;27"}},
      {{"--rate", "3", "--no-header"},
       {"0,0,2014-03-02T10:39:51.000000000,3",
        "1,0.3333333333333333,2014-03-02T10:39:51.333333333,27"}},
      {{"--rate", "0.5"},
       {"sample,time_s,time,module0_ch3", "0,0,2014-03-02T10:39:51,3",
        "1,2,2014-03-02T10:39:53,27"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-q", "--raw", "-m", "0", "-c", "3", "-o", "out"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back("vemo00_20140302103951.txt");
    const ProgramResult run = Convert(dir.path, arguments);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<std::string> lines =
        Lines(ReadBytes(dir.path / "out/vemo00_20140302103951.csv"));
    // The number of lines is checked before any is indexed, so that a file cut short fails the
    // test instead of being read past its end.
    ASSERT_GE(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(lines[i], c.lines[i]) << c.options[1];
    }
  }
}

TEST(ConvertCsv, ChannelsNamedByTheModulesNumberOrPlace) {
  const ScratchDirectory dir;
  WriteBytes(dir.path / "vemo07_x.txt", ConstantLog(1));
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string header;  // or the error
  };
  // By number, id 7 from the log's name makes the modules 7 and 8. By position they are m0 and m1
  // whatever the log is called, so that selecting only the second module still gives m1.
  const Case cases[] = {
      {{"-c", "0,11"}, 0, "sample,module7_ch0,module7_ch11,module8_ch0,module8_ch11"},
      {{"-c", "0,11", "--names", "module"},
       0,
       "sample,module7_ch0,module7_ch11,module8_ch0,module8_ch11"},
      {{"-c", "0,11", "--names", "position"}, 0, "sample,m0_ch0,m0_ch11,m1_ch0,m1_ch11"},
      {{"-m", "1", "-c", "3", "--names", "position", "--rate", "2"}, 0, "sample,time_s,m1_ch3"},
      {{"--names", "id"}, 2, "tezconv: --names: 'id' is not module or position"},
      {{"-f", "slots", "--names", "position"},
       2,
       "tezconv: --names applies to the csv, parquet and netcdf formats only"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"-q", "-o", "out"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    arguments.push_back("vemo07_x.txt");
    // Removes the outputs of the case before, so that the header read below can come only from
    // this run.
    fs::remove_all(dir.path / "out");
    const ProgramResult run = Convert(dir.path, arguments);
    SCOPED_TRACE(c.header);
    ASSERT_EQ(run.exitCode, c.exitCode) << run.errors;
    if (c.exitCode == 0) {
      EXPECT_EQ(Lines(ReadBytes(dir.path / "out/vemo07_x.csv"))[0], c.header);
    } else {
      EXPECT_EQ(Lines(run.errors)[0], c.header);
    }
  }
}

TEST(ConvertBatch, OneJobAndEightGiveTheSameFiles) {
  const ScratchDirectory dir;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    const std::string name =
        "vemo0" + std::to_string(seed % 10) + "_" + std::to_string(seed) + ".txt";
    // Each log has other contents, so a worker that wrote one log's data under another's name
    // would make the two runs differ.
    Put(dir.path / "logs" / name, SeededLog(seed));
  }
  for (const char* format : {"csv", "slots", "parquet"}) {
    SCOPED_TRACE(format);
    // CSV and Parquet put a log into one file, whatever the number of channels. Slots make an
    // engineering and a raw file for each channel, so they are held to one channel of one module:
    // 2 files a log, 16 in all.
    const bool oneFile = std::string(format) != "slots";
    const std::vector<std::string> common = {
        "-q", "-f", format, "-c", oneFile ? "0,11" : "5", "-m", oneFile ? "both" : "1", "logs"};
    std::vector<std::string> one = common;
    one.insert(one.end(), {"-j", "1", "-o", std::string("one_") + format});
    std::vector<std::string> eight = common;
    eight.insert(eight.end(), {"-j", "8", "-o", std::string("eight_") + format});
    ASSERT_EQ(Convert(dir.path, one).exitCode, 0);
    ASSERT_EQ(Convert(dir.path, eight).exitCode, 0);
    const auto a = FilesIn(dir.path / (std::string("one_") + format));
    const auto b = FilesIn(dir.path / (std::string("eight_") + format));
    EXPECT_EQ(a.size(), oneFile ? 8U : 8U * 2);
    // The maps compare names and bytes together. Anything in a file that depended on the time of
    // writing, the worker or the order in which the logs finish would show here.
    EXPECT_TRUE(a == b);
  }
}

TEST(ConvertBatch, SkipExistingConvertsOnlyTheNewLogs) {
  const ScratchDirectory dir;
  Put(dir.path / "logs/vemo01_a.txt", ConstantLog(1));
  ASSERT_EQ(Convert(dir.path, {"-q", "--skip-existing", "-o", "out", "logs"}).exitCode, 0);
  // The short text takes the place of the real output, so that a second conversion would be seen.
  // It also shows that an existing output is not judged by its contents.
  Put(dir.path / "out/vemo01_a.csv", "kept");
  Put(dir.path / "logs/vemo02_b.txt", ConstantLog(2));
  // Without -q this time, because the summary is what is checked. A skipped log is counted apart
  // from the converted ones and is no failure: the exit code stays 0.
  const ProgramResult run = Convert(dir.path, {"--skip-existing", "-o", "out", "logs"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.errors.find("converted 1 log (2.9 MB) into 1 file in "), std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("; 1 skipped\n"), std::string::npos) << run.errors;
  EXPECT_EQ(ReadBytes(dir.path / "out/vemo01_a.csv"), "kept");
  EXPECT_EQ(Lines(ReadBytes(dir.path / "out/vemo02_b.csv")).size(), 1U + kLogSamples);
}

TEST(ConvertFaults, AFullDiskFailsOneLogAndKeepsItsOldOutput) {
  // "0.00" fields make a CSV of 7.3 MB; the full range's up to 10.5 MB, over the limit.
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporaries" : "unnamed temporaries");
    const ScratchDirectory dir;
    WriteBytes(dir.path / "vemo01_a.txt", ConstantLog(0));
    WriteBytes(dir.path / "vemo02_b.txt", FullRangeLog());
    WriteBytes(dir.path / "vemo03_c.txt", ConstantLog(0));
    Put(dir.path / "out/vemo02_b.csv", "old output");
    ProgramOptions options;
    // The limit lies between the two sizes, so the first and third logs fit and the second fails
    // in the middle of its writing, much as it would when a disk fills up.
    options.fileSizeLimit = 9000000;
    if (named) {
      options.environment = {"TEZCONV_NAMED_TEMPORARIES=1"};
    }
    const ProgramResult run =
        Convert(dir.path, {"-j", "1", "-o", "out", "vemo01_a.txt", "vemo02_b.txt", "vemo03_c.txt"},
                options);
    EXPECT_EQ(run.exitCode, 1);
    // The failure names the output's directory, not only the output.
    EXPECT_EQ(run.errors.substr(0, 56), "tezconv: vemo02_b.txt: cannot write out/vemo02_b.csv: Fi")
        << run.errors;
    // Only the converted logs count towards the size: two logs of 2.88 MB are 5.76 MB, shown as
    // 5.8.
    EXPECT_NE(run.errors.find("converted 2 logs (5.8 MB) into 2 files in "), std::string::npos)
        << run.errors;
    EXPECT_EQ(NamesIn(dir.path / "out"),
              (std::set<std::string>{"vemo01_a.csv", "vemo02_b.csv", "vemo03_c.csv"}));
    EXPECT_EQ(ReadBytes(dir.path / "out/vemo02_b.csv"), "old output");
    // With one job the same worker goes on after the failure, so a complete third file shows that
    // nothing of the failed log carried over into the next.
    EXPECT_EQ(Lines(ReadBytes(dir.path / "out/vemo03_c.csv")).size(), 1U + kLogSamples);
  }
}

// The descriptors above 2 that a child of this test starts with (the test runner's own, say).
unsigned long long InheritedDescriptors() {
  unsigned long long count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    const int flags = fcntl(fd, F_GETFD);
    // A descriptor marked close-on-exec does not reach the child and is not counted; the one
    // opendir holds for this very listing is among those. One that is closed by now makes fcntl
    // return -1 and is left out too.
    count += fd > 2 && flags >= 0 && (flags & FD_CLOEXEC) == 0 ? 1 : 0;
  }
  return count;
}

TEST(ConvertFaults, ANetcdfFileThatCannotBeWrittenFailsItsLogWithTheSystemsWords) {
  if (!TEZCONV_NETCDF) {
    GTEST_SKIP() << "built without libnetcdf";
  }
  struct Case {
    const char* what;
    std::vector<std::string> options;
    // Bytes a file may grow to; 0 sets no limit.
    unsigned long long fileSizeLimit;
    unsigned long long descriptors;  // soft and hard limit; 0 for the test's own
    const char* words;               // the end of the failure; "" for none
  };
  // A log's default file is 0.9 MB, 6.1 MB without compression; the program's own descriptors
  // are 0-2 and the output directory's. (HDF5's open meeting no descriptor left is netcdf_test's.)
  const Case cases[] = {
      {"a size limit below the file", {}, 400000, 0, "File too large"},
      {"a size limit below its metadata", {}, 1000, 0, "File too large"},
      {"a size limit below the uncompressed file",
       {"--compression", "none"},
       5000000,
       0,
       "File too large"},
      {"two descriptors: one worker, its output and HDF5's", {"-j", "4"}, 0, 6, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScratchDirectory dir;
    const std::set<std::string> logs = {"vemo01_a.txt", "vemo02_b.txt", "vemo03_c.txt"};
    for (const std::string& log : logs) {
      WriteBytes(dir.path / log, FullRangeLog());
    }
    Put(dir.path / "out/vemo02_b.nc", "old output");
    ProgramOptions options;
    options.fileSizeLimit = c.fileSizeLimit;
    // The test runner's open descriptors take up part of the limit in the child, so they are
    // added. For 6, four go to the descriptors the program holds anyway, and two are left for a
    // single worker even though -j 4 asks for more.
    options.descriptorSoftLimit = c.descriptors == 0 ? 0 : c.descriptors + InheritedDescriptors();
    // The hard limit is set to the same number, so that the program cannot raise its soft limit
    // out of the shortage.
    options.descriptorHardLimit = options.descriptorSoftLimit;
    std::vector<std::string> arguments = {"-q", "-f", "netcdf", "-o", "out"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), logs.begin(), logs.end());
    const ProgramResult run = Convert(dir.path, arguments, options);
    // By default a write past the size limit kills a process with SIGXFSZ. The program has to
    // outlive that signal to be able to report the failure.
    EXPECT_EQ(run.signal, 0);
    const std::set<std::string> made = NamesIn(dir.path / "out");
    if (c.words[0] == 0) {
      EXPECT_EQ(run.exitCode, 0) << run.errors;
      EXPECT_EQ(made, (std::set<std::string>{"vemo01_a.nc", "vemo02_b.nc", "vemo03_c.nc"}));
      // Four bytes of an HDF5 signature show that the old output was replaced and not merely left
      // in place.
      EXPECT_EQ(ReadBytes(dir.path / "out/vemo02_b.nc").substr(0, 4), "\x89HDF");
      continue;
    }
    EXPECT_EQ(run.exitCode, 1);
    // Each log fails alone, its message naming the folder and the system's words; the old output
    // stays and no temporary is left.
    for (const std::string& log : logs) {
      const std::string line = "tezconv: " + log + ": cannot write out/" +
                               log.substr(0, log.size() - 4) + ".nc: cannot ";
      // Several workers may report in any order, so each log's line is searched for and not
      // expected at a fixed place. Dropping the 4 characters of ".txt" turns vemo01_a.txt into
      // out/vemo01_a.nc.
      const std::size_t at = run.errors.find(line);
      ASSERT_NE(at, std::string::npos) << run.errors;
      const std::string message = run.errors.substr(at, run.errors.find('\n', at) - at);
      EXPECT_TRUE(message.ends_with(c.words)) << message;
    }
    EXPECT_EQ(made, std::set<std::string>{"vemo02_b.nc"});
    EXPECT_EQ(ReadBytes(dir.path / "out/vemo02_b.nc"), "old output");
  }
}

TEST(ConvertFaults, AKilledNetcdfCallLeavesNoScratchOnceTheNextCallSwept) {
  if (!TEZCONV_NETCDF) {
    GTEST_SKIP() << "built without libnetcdf";
  }
  const ScratchDirectory dir;
  for (int i = 0; i < 64; ++i) {
    Put(dir.path / "logs" / ("vemo0" + std::to_string(i % 10) + "_" + std::to_string(i) + ".txt"),
        SeededLog(static_cast<unsigned>(i)));
  }
  fs::create_directory(dir.path / "tmp");
  const fs::path out = dir.path / "out";
  ProgramOptions killed;
  // A temporary folder of the test's own, so that anything the killed call left there would be
  // seen below.
  killed.environment = {"TMPDIR=" + (dir.path / "tmp").string()};
  // Once the workers' files are under way, wherever they are made.
  killed.interruptWhen = [&out, &dir] {
    std::size_t files = 0;
    for (const fs::path& folder : {out, dir.path / "tmp"}) {
      std::error_code error;
      for (fs::directory_iterator at(folder, error), end; !error && at != end;
           at.increment(error)) {
        files += at->path().extension() == ".nc" ? 0 : 1;
      }
    }
    return files >= 2;
  };
  // SIGKILL cannot be caught, so the program gets no chance to tidy up, and whatever it had under
  // way stays in the output folder.
  killed.interruptSignals = {SIGKILL};
  const ProgramResult run =
      Convert(dir.path, {"-q", "-j", "2", "-f", "netcdf", "-o", "out", "logs"}, killed);
  ASSERT_EQ(run.signal, SIGKILL) << run.exitCode << ": " << run.errors;
  EXPECT_EQ(NamesIn(dir.path / "tmp"), std::set<std::string>{});
  // A call for a single log has to clear what the killed call left of the others as well:
  // afterwards the folder may hold nothing but .nc files named after logs.
  const ProgramResult next =
      Convert(dir.path, {"-q", "-f", "netcdf", "-o", "out", "logs/vemo00_0.txt"});
  ASSERT_EQ(next.exitCode, 0) << next.errors;
  for (const std::string& name : NamesIn(out)) {
    EXPECT_TRUE(name.ends_with(".nc") && name.rfind("vemo", 0) == 0) << name;
  }
}

TEST(ConvertFaults, AnOutputDirectoryThatCannotBeSaysWhy) {
  const ScratchDirectory dir;
  Put(dir.path / kLogName, ConstantLog(1));
  Put(dir.path / "file", "x");
  fs::create_directory_symlink("nowhere", dir.path / "dangling");
  struct Case {
    const char* directory;
    const char* why;
  };
  // In the second case the trouble is in the first part of the path, so the message names that
  // part as well as the directory asked for.
  const Case cases[] = {
      {"dangling", "it is a dangling symbolic link"},
      {"dangling/a/b", "dangling is a dangling symbolic link"},
      {"file", "Not a directory"},
      {"file/a", "Not a directory"},
  };
  for (const Case& c : cases) {
    const ProgramResult run = Convert(dir.path, {"-q", "-o", c.directory, kLogName});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, "tezconv: " + std::string(c.directory) +
                              ": cannot be the output directory: " + c.why + "\n");
  }
  // Nothing made, not even where the link leads.
  EXPECT_EQ(NamesIn(dir.path), (std::set<std::string>{kLogName, "file"}));
  EXPECT_TRUE(fs::is_symlink(dir.path / "dangling"));
}

TEST(ConvertFaults, AParquetFilePastTheSizeLimitFailsItsLogAndLeavesNothing) {
  const ScratchDirectory dir;
  WriteBytes(dir.path / "vemo02_b.txt", FullRangeLog());
  Put(dir.path / "out/vemo02_b.parquet", "old output");
  ProgramOptions options;
  options.fileSizeLimit = 100000;
  const ProgramResult run =
      Convert(dir.path, {"-q", "-f", "parquet", "-o", "out", "vemo02_b.txt"}, options);
  EXPECT_EQ(run.exitCode, 1);
  // rfind with position 0 tries the match at the beginning only, so this asks for a prefix without
  // searching the whole text.
  EXPECT_EQ(run.errors.rfind("tezconv: vemo02_b.txt: cannot write out/vemo02_b.parquet: Fi", 0), 0U)
      << run.errors;
  EXPECT_EQ(NamesIn(dir.path / "out"), (std::set<std::string>{"vemo02_b.parquet"}));
  EXPECT_EQ(ReadBytes(dir.path / "out/vemo02_b.parquet"), "old output");
}

TEST(ConvertFaults, AnInterruptLeavesNoTemporary) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporaries" : "unnamed temporaries");
    const ScratchDirectory dir;
    for (int i = 0; i < 40; ++i) {
      Put(dir.path / "logs" / ("vemo0" + std::to_string(i % 10) + "_" + std::to_string(i) + ".txt"),
          FullRangeLog());
    }
    ProgramOptions options;
    if (named) {
      options.environment = {"TEZCONV_NAMED_TEMPORARIES=1"};
    }
    const fs::path out = dir.path / "out";
    // Once the batch is under way: a temporary or the first output is there.
    options.interruptWhen = [&out] {
      std::error_code error;
      // If the folder does not exist yet, the constructor reports the error and gives an end
      // iterator; the two sides are then equal, and the answer is "not yet".
      return fs::directory_iterator(out, error) != fs::directory_iterator();
    };
    const ProgramResult run =
        Convert(dir.path, {"-q", "-j", "2", "-f", "slots", "-o", "out", "logs"}, options);
    // The program must end by the signal itself and not with an exit code, which lets a calling
    // shell see that it was interrupted.
    EXPECT_EQ(run.signal, SIGINT);
    std::size_t outputs = 0;
    for (const std::string& name : NamesIn(out)) {
      EXPECT_EQ(name.rfind("module", 0), 0U) << name;
      ++outputs;
    }
    // The whole batch would make 40 * 48 = 1920 files. Having fewer proves that the interrupt came
    // while there was work left, without which the checks on leftovers would show little.
    EXPECT_LT(outputs, 40U * 48);
    // A log's 48 files take their names together or not at all.
    EXPECT_EQ(outputs % 48, 0U);
  }
}

// Many tiny logs on eight workers keep temporaries being made, named and renamed at every
// moment, so that an interrupt at a random one finds each step under way somewhere.
TEST(ConvertFaults, AnInterruptAtAnyMomentOfABusyBatchLeavesNoTemporary) {
  const ScratchDirectory dir;
  const std::string tiny = ConstantLog(3, 2);
  std::string list;
  for (int i = 0; i < 10000; ++i) {
    const std::string name = "vemo0" + std::to_string(i % 10) + "_" + std::to_string(i);
    Put(dir.path / "logs" / name, tiny);
    list += "logs/" + name + "\n";
  }
  // The names go in by a list file, as 10,000 of them would make a very long command line. The
  // logs are far shorter than a regular one, hence --partial below.
  WriteBytes(dir.path / "list", list);
  // The moment is counted in the batch's outputs, not in time, so that it falls within the batch
  // however fast or loaded the machine: at most half of them, so that the rest outlast the looks
  // at the folder of a test held back by a loaded machine.
  std::mt19937 random(20261222);
  std::uniform_int_distribution<std::size_t> outputsBefore(1, 5000);
  for (int run = 0; run < 12; ++run) {
    const bool named = run % 2 == 1;
    const std::size_t after = outputsBefore(random);
    SCOPED_TRACE("run " + std::to_string(run) + ", SIGINT after " + std::to_string(after) +
                 " outputs" + (named ? ", named temporaries" : ""));
    const fs::path out = dir.path / "out";
    // The folder has to start out empty, as outputs of the run before would be counted towards the
    // moment of this one.
    fs::remove_all(out);
    ProgramOptions options;
    if (named) {
      options.environment = {"TEZCONV_NAMED_TEMPORARIES=1"};
    }
    // Looks at the folder afresh each time it is asked and stops at the entry that reaches the
    // number. A folder not made yet, or an error on the way, counts as too early, and a later look
    // decides.
    options.interruptWhen = [&out, after] {
      std::error_code error;
      std::size_t seen = 0;
      for (fs::directory_iterator entry(out, error); !error && entry != fs::directory_iterator();
           entry.increment(error)) {
        if (++seen == after) {
          return true;
        }
      }
      return false;
    };
    const ProgramResult result = Convert(
        dir.path, {"-q", "-j", "8", "--partial", "-o", "out", "--files-from", "list"}, options);
    EXPECT_EQ(result.signal, SIGINT) << result.errors;
    // An interrupt under -q is silent: neither a log cut off in its work nor a temporary removed
    // is reported as a failure.
    EXPECT_EQ(result.errors, "");
    for (const std::string& name : NamesIn(out)) {
      ASSERT_EQ(name.rfind("vemo", 0), 0U) << name;
    }
  }
}

TEST(ConvertFaults, NamesWithALineEndOrNotUtf8) {
  const ScratchDirectory dir;
  const std::string lineEnd = "vemo00_a\nb.txt";
  const std::string latin1 = "vemo00_\xe9t\xe9.txt";
  WriteBytes(dir.path / lineEnd, ConstantLog(5));
  WriteBytes(dir.path / latin1, ConstantLog(6));
  // The last two names do not exist and are there for their messages. Escape, line end, carriage
  // return and the byte 0xff come out as visible escapes, so that a name can neither split a
  // message into two lines nor send commands to a terminal.
  const ProgramResult run = Convert(dir.path, {"-q", "-j", "1", lineEnd, latin1,
                                               "vemo00_\x1b[2Jgone\n.txt", "missing\xff\r.txt"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "tezconv: vemo00_\\x1b[2Jgone\\n.txt: No such file or directory\n"
            "tezconv: missing\\xff\\r.txt: No such file or directory\n");
  // The outputs keep the bytes of the logs' names unchanged; escapes are for the messages.
  // Fourteen characters of the header are enough to show that a CSV was written.
  EXPECT_EQ(ReadBytes(dir.path / "vemo00_a\nb.csv").substr(0, 14), "sample,module0");
  EXPECT_EQ(ReadBytes(dir.path / "vemo00_\xe9t\xe9.csv").substr(0, 14), "sample,module0");
}

TEST(ConvertFaults, ANetcdfFileGivesANameThatIsNotUtf8AsText) {
  if (!TEZCONV_NETCDF) {
    GTEST_SKIP() << "built without libnetcdf";
  }
  // Readers decode the title and log attributes as UTF-8; the file keeps the name's own bytes.
  const ScratchDirectory dir;
  WriteBytes(dir.path / "vemo00_\xe9t\xe9.txt", ConstantLog(6));
  const ProgramResult run = Convert(dir.path, {"-q", "-f", "netcdf", "vemo00_\xe9t\xe9.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::string file = ReadBytes(dir.path / "vemo00_\xe9t\xe9.nc");
  // Each byte 0xe9, which is not valid UTF-8 here, is replaced by U+FFFD, whose UTF-8 form is the
  // three bytes ef bf bd. The "t" between them stays.
  const std::string text = "vemo00_\xef\xbf\xbdt\xef\xbf\xbd.txt";
  const std::size_t first = file.find(text);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(file.find(text, first + 1), std::string::npos) << "title and log";
  // The name's original bytes must not appear anywhere in the file, as a single one would make a
  // text attribute undecodable.
  EXPECT_EQ(file.find("vemo00_\xe9t\xe9.txt"), std::string::npos);
}

TEST(ConvertFaults, AFifoNeverBlocksAndTheListCanBeOne) {
  const ScratchDirectory dir;
  ASSERT_EQ(mkfifo((dir.path / "vemo00_fifo.txt").c_str(), 0600), 0);
  WriteBytes(dir.path / kLogName, ConstantLog(7));
  // A FIFO as a log is refused at once; a list of logs on standard input is read to its end.
  ProgramOptions options;
  // The list mixes a line ended by carriage return and line feed, an empty line and a plain one.
  // The message below shows the first name without its carriage return, and the empty line gives
  // no error.
  options.input = "vemo00_fifo.txt\r\n\n" + kLogName + "\n";
  const ProgramResult run = Convert(dir.path, {"-q", "--files-from", "-"}, options);
  // Opening a FIFO for reading waits for a writer, and here there is none. A program that opened
  // it the ordinary way would hang until the time limit.
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "tezconv: vemo00_fifo.txt: not a regular file\n");
  EXPECT_EQ(NamesIn(dir.path), (std::set<std::string>{kLogName, "vemo00_20140302103951.csv"}));
}

TEST(ConvertFaults, AClosedStandardInputIsNoFileOfTheCall) {
  // Its descriptor would otherwise go to the output directory, read as the list of logs.
  const ScratchDirectory dir;
  ProgramOptions options;
  // The system gives a newly opened file the lowest free descriptor, which is 0 once standard
  // input is closed.
  options.closeInput = true;
  const ProgramResult run = Convert(dir.path, {"-q", "--files-from", "-"}, options);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors, "tezconv: standard input: Bad file descriptor\n");
  EXPECT_EQ(NamesIn(dir.path), std::set<std::string>{});
}

TEST(ConvertFaults, ALogThatCannotBeWrittenConvertsAndAnOutputNeverReplacesALog) {
  const ScratchDirectory dir;
  WriteBytes(dir.path / kLogName, ConstantLog(8));
  WriteBytes(dir.path / "vemo09_x.csv", ConstantLog(9));
  // Takes the write permission from the log: converting it needs no more than reading.
  fs::permissions(dir.path / kLogName, fs::perms::owner_read | fs::perms::group_read);
  // The second log already has the extension of the output, so its CSV would get the log's own
  // name. It is refused alone, and the first log is still converted.
  const ProgramResult run = Convert(dir.path, {"-q", "--partial", kLogName, "vemo09_x.csv"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "tezconv: vemo09_x.csv: its output vemo09_x.csv would replace the log itself\n");
  EXPECT_EQ(ReadBytes(dir.path / "vemo09_x.csv"), ConstantLog(9));
  EXPECT_EQ(Lines(ReadBytes(dir.path / "vemo00_20140302103951.csv")).size(), 1U + kLogSamples);
}

// An output name that another log of the call goes by is refused before anything is written,
// whichever of the two comes first and whether the clash of their names is noticed first.
TEST(ConvertFaults, AnOutputNeverReplacesAnotherLogOfTheCall) {
  struct Case {
    std::vector<std::string> logs;
    std::string errors;
  };
  // The last case has no names in common: elsewhere/vemo04.txt is a second hard link to
  // ov/vemo03.csv. The clash can be found only by comparing the files themselves and not their
  // paths.
  const Case cases[] = {
      {{"ov/vemo03.txt", "ov/vemo03.csv"},
       "tezconv: ov/vemo03.csv: its outputs would replace those of ov/vemo03.txt\n"
       "tezconv: ov/vemo03.txt: its output vemo03.csv would replace the log ov/vemo03.csv\n"},
      {{"ov/vemo03.csv", "ov/vemo03.txt"},
       "tezconv: ov/vemo03.txt: its outputs would replace those of ov/vemo03.csv\n"
       "tezconv: ov/vemo03.csv: its output vemo03.csv would replace the log itself\n"},
      {{"ov/vemo03.txt", "elsewhere/vemo04.txt"},
       "tezconv: ov/vemo03.txt: its output vemo03.csv would replace the log "
       "elsewhere/vemo04.txt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logs[0] + " " + c.logs[1]);
    const ScratchDirectory dir;
    Put(dir.path / "ov/vemo03.txt", ConstantLog(1));
    Put(dir.path / "ov/vemo03.csv", ConstantLog(2));
    fs::create_directories(dir.path / "elsewhere");
    fs::create_hard_link(dir.path / "ov/vemo03.csv", dir.path / "elsewhere/vemo04.txt");
    std::vector<std::string> arguments = {"-q", "-j", "1", "-o", "ov"};
    arguments.insert(arguments.end(), c.logs.begin(), c.logs.end());
    const ProgramResult run = Convert(dir.path, arguments);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, c.errors);
    // Both logs must still have their bytes, including the one whose name the other's output would
    // have taken.
    EXPECT_EQ(ReadBytes(dir.path / "ov/vemo03.csv"), ConstantLog(2));
    EXPECT_EQ(ReadBytes(dir.path / "ov/vemo03.txt"), ConstantLog(1));
  }
}

// A final name a rename would fail on is found before any of the log's names change.
TEST(ConvertFaults, ANameHeldByADirectoryLeavesAllTheLogsOldOutputs) {
  const ScratchDirectory dir;
  Put(dir.path / "vemo00_a.txt", ConstantLog(4));
  Put(dir.path / "out/module0_ch0_eng_vemo00_a.txt", "old eng");
  Put(dir.path / "out/module0_ch1_raw_vemo00_a.txt", "old raw");
  // The directory holds the name of channel 1's engineering file, with files of channel 0 before
  // it and a raw file after it. Renaming one by one until an error came up could already have
  // replaced some of the old outputs.
  fs::create_directories(dir.path / "out/module0_ch1_eng_vemo00_a.txt");
  const ProgramResult run =
      Convert(dir.path, {"-q", "-f", "slots", "-m", "0", "-c", "0,1", "-o", "out", "vemo00_a.txt"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.errors,
            "tezconv: vemo00_a.txt: cannot name out/module0_ch1_eng_vemo00_a.txt: a directory has "
            "that name\n");
  // There was no raw file of channel 0 before, and there must be none now: a new name would be as
  // much a half-done log as a replaced one. Temporaries would show here too.
  EXPECT_EQ(NamesIn(dir.path / "out"), (std::set<std::string>{"module0_ch0_eng_vemo00_a.txt",
                                                              "module0_ch1_raw_vemo00_a.txt"}));
  EXPECT_EQ(ReadBytes(dir.path / "out/module0_ch0_eng_vemo00_a.txt"), "old eng");
  EXPECT_EQ(ReadBytes(dir.path / "out/module0_ch1_raw_vemo00_a.txt"), "old raw");
}

TEST(ConvertBatch, SkipExistingTakesOnlyAFileOrALinkToOneForAnOutput) {
  struct Case {
    const char* label;
    // Called with the full path of the output once its folder exists and before the program runs.
    std::function<void(const fs::path&)> make;  // what holds the output's name
    bool skipped;
    std::string errors;
  };
  const std::string csv = "vemo00_20140302103951.csv";
  const Case cases[] = {
      {"a file", [](const fs::path& name) { WriteBytes(name, "kept"); }, true, ""},
      {"a link to a file",
       [](const fs::path& name) {
         WriteBytes(name.parent_path() / "target", "kept");
         fs::create_symlink("target", name);
       },
       true, ""},
      {"a directory", [](const fs::path& name) { fs::create_directory(name); }, false,
       "tezconv: " + kLogName + ": cannot name out/" + csv + ": a directory has that name\n"},
      {"a FIFO", [](const fs::path& name) { ASSERT_EQ(mkfifo(name.c_str(), 0600), 0); }, false,
       "tezconv: " + kLogName + ": cannot name out/" + csv +
           ": a file that is not a regular file has that name\n"},
      {"a link to a directory",
       [](const fs::path& name) {
         fs::create_directory(name.parent_path() / "target");
         fs::create_directory_symlink("target", name);
       },
       false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchDirectory dir;
    Put(dir.path / kLogName, ConstantLog(1));
    fs::create_directory(dir.path / "out");
    c.make(dir.path / "out" / csv);
    const ProgramResult run = Convert(dir.path, {"-q", "--skip-existing", "-o", "out", kLogName});
    EXPECT_EQ(run.errors, c.errors);
    EXPECT_EQ(run.exitCode, c.errors.empty() ? 0 : 1);
    // symlink_status does not follow links, so a link still in place does not count as converted.
    // It also keeps file_size from being asked about a directory or a FIFO. More than 4 bytes
    // tells a real CSV from the "kept" written by the case.
    const bool converted = fs::is_regular_file(fs::symlink_status(dir.path / "out" / csv)) &&
                           fs::file_size(dir.path / "out" / csv) > 4;
    // A link to a directory is no output: the converted file takes its name.
    EXPECT_EQ(converted, !c.skipped && c.errors.empty());
  }
}

TEST(ConvertFaults, ADirectoryThatTurnsReadOnlyNamesTheTemporariesLeftAndCountsTheFilesNamed) {
  // Named temporaries, so that those left behind can be seen; the directory is made read-only as
  // soon as the first one is there, so that no later one can be made or removed.
  const ScratchDirectory dir;
  // The program may run as another user than the test, and that user has to reach the logs through
  // this folder.
  fs::permissions(dir.path, fs::perms::all);
  const std::string log = ConstantLog(3);
  for (int i = 0; i < 8; ++i) {
    Put(dir.path / "logs" / ("vemo0" + std::to_string(i) + "_a.txt"), log);
  }
  const fs::path out = dir.path / "out";
  ProgramOptions options;
  options.unprivileged = true;
  options.environment = {"TEZCONV_NAMED_TEMPORARIES=1"};
  bool turned = false;
  // The hook is used here for its regular looks at the folder while the program runs. It returns
  // false every time, so no signal is sent, and once `turned` is set it does not list the folder
  // again.
  options.interruptWhen = [&] {
    std::error_code error;
    for (fs::directory_iterator it(out, error), end; !turned && !error && it != end;
         it.increment(error)) {
      if (it->path().filename().string().starts_with(".tezconv-")) {
        fs::permissions(out, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
        turned = true;
      }
    }
    return false;
  };
  ProgramResult run;
  // A batch done before the test saw a temporary proves nothing: it is run again.
  for (int attempt = 0; attempt < 5 && !turned; ++attempt) {
    fs::remove_all(out);
    fs::create_directory(out);
    fs::permissions(out, fs::perms::all);
    // Six channels of two modules with two files each make 24 files a log, which gives the hook
    // many temporaries to come upon.
    run = Convert(dir.path, {"-j", "2", "-f", "slots", "-c", "0-5", "-o", "out", "logs"}, options);
    // Opens the folder again, so that its contents can be listed below and removed by the next
    // attempt or with the scratch folder.
    fs::permissions(out, fs::perms::all);
    if (run.exitCode == kCannotDropRoot) {
      GTEST_SKIP() << "running as root and cannot become nobody: permissions do not apply";
    }
  }
  ASSERT_TRUE(turned);
  EXPECT_EQ(run.exitCode, 1);
  std::size_t named = 0;
  for (const std::string& name : NamesIn(out)) {
    if (name.starts_with(".tezconv-")) {
      // Any temporary the program could not remove has to be named in its errors, so that a user
      // can find and delete it.
      EXPECT_NE(run.errors.find(name), std::string::npos) << name << " not named in\n"
                                                          << run.errors;
    } else {
      ++named;
    }
  }
  const std::vector<std::string> lines = Lines(run.errors);
  ASSERT_FALSE(lines.empty());
  // The summary must count the files that really got their names, also those of a log that failed
  // later on. The text stops at "file", so it fits both "1 file" and "2 files".
  EXPECT_NE(lines.back().find(" into " + std::to_string(named) + " file"), std::string::npos)
      << lines.back();
}

}  // namespace
