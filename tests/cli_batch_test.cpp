// What every command that reads logs shares, run on each of them: the command lines and their
// outcomes, the order of failure lines whatever -j, a want of memory, threads that cannot start,
// interrupts and the progress display on a terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/terminal_run.h"

namespace {

namespace fs = std::filesystem;

// The sanitizers reserve far more address space than any limit a test could set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// An empty extension also marks a command that writes no files: the helpers test extension[0] for
// it and read that command's results from its standard output instead.
struct Command {
  const char* name;
  const char* extension;  // of its output, "" for none (info: reports on standard output)
};

// Tests further down pick entries by index, [0] for convert, [1] for info and [2] for plot, so the
// order must stay as it is.
const Command kCommands[] = {{"convert", "csv"}, {"info", ""}, {"plot", "svg"}};

// info reports in JSON, so that the logs reported can be read back.
ProgramResult RunCommand(const Command& command, const fs::path& directory,
                         std::vector<std::string> arguments, ProgramOptions options = {}) {
  if (command.extension[0] == 0) {
    arguments.insert(arguments.begin(), "--json");
  }
  return RunCommandLine(directory, command.name, std::move(arguments), std::move(options));
}

// Fills in the command's name wherever the expected text has the placeholder. The search restarts
// from the beginning after each replacement, so a name that held the placeholder itself would loop
// without end.
std::string Replaced(std::string text, const std::string& command) {
  for (std::size_t at = text.find("{command}"); at != std::string::npos;
       at = text.find("{command}")) {
    text.replace(at, 9, command);
  }
  return text;
}

// The logs a run did: the outputs named after them, or the paths info reported, in order.
std::vector<std::string> LogsDone(const Command& command, const ProgramResult& run,
                                  const fs::path& directory,
                                  const std::map<std::string, std::string>& given) {
  std::vector<std::string> done;
  if (command.extension[0] == 0) {
    for (const std::string& line : Lines(run.output)) {
      const std::size_t at = line.find("\"path\":\"");
      if (line.starts_with("{") && at != std::string::npos) {
        // 8 is the length of the text searched for, up to and including the quote that opens the
        // value. The value then runs to the next quote, so the paths must hold none.
        const std::size_t start = at + 8;
        done.push_back(line.substr(start, line.find('"', start) - start));
      }
    }
    return done;
  }
  for (const std::string& name : NamesIn(directory)) {
    // A file counts as an output when the test did not put it there, so the map must hold each
    // input under its path relative to the directory.
    if (given.count(name) == 0) {
      done.push_back(name);
    }
  }
  return done;
}

// The logs that info reports, or the outputs in `outputsIn` that the others make of them.
std::vector<std::string> ExpectedDone(const Command& command, const std::vector<std::string>& logs,
                                      const std::string& outputsIn = "") {
  if (command.extension[0] == 0) {
    return logs;
  }
  // The set sorts the names and drops doubles, to match the order in which LogsDone lists a
  // directory. For convert, logs/vemo01_a.txt is expected as vemo01_a.csv: the stem drops the
  // folder as well as the extension, and outputsIn supplies the folder of the output.
  std::set<std::string> outputs;
  for (const std::string& log : logs) {
    outputs.insert(outputsIn + fs::path(log).stem().string() + "." + command.extension);
  }
  return {outputs.begin(), outputs.end()};
}

TEST(EveryCommand, OutcomesOfCommandLines) {
  struct Outcome {
    int exitCode = 0;
    std::string errors{};                // exact, "{command}" standing for the command's name
    std::vector<std::string> done = {};  // the logs done
    bool errorsStartOnly = false;
    std::string outputStart{};         // of a run that reports nothing
    std::set<std::string> files = {};  // the outputs, when not one per log done
    std::string outputsIn{};           // where the outputs go: "" or "DIR/"
  };
  struct Case {
    const char* label;
    std::vector<std::string> arguments;
    Outcome outcome;                             // of every command
    std::map<std::string, Outcome> otherwise{};  // of a command where it differs
    const char* only = nullptr;                  // the one command it applies to
  };
  const std::string shortLog = ConstantLog(5, 100) + std::string(17, 'x');
  const std::map<std::string, std::string> given = {
      {kLogName, ConstantLog(1)},
      {"vemo07_short.txt", shortLog},
      {"tiny.txt", std::string(47, 'x')},
      {"logs/vemo01_a.txt", ConstantLog(1)},
      {"logs/vemo02_b.dat", ConstantLog(2)},
      {"logs/vemo03_c.txt", ConstantLog(2)},
      {"logs/vemo_index.txt", ConstantLog(2)},
      {"logs/notalog.txt", ConstantLog(3)},
      {"other/" + kLogName, ConstantLog(4)},
      {"alike/vemo05.txt", ConstantLog(5)},
      {"alike/vemo05.dat", ConstantLog(6)},
      {"list", kLogName + "\r\n\nlogs/vemo02_b.dat"},
      {"one.txt", "x"},
      {"blanks.list", "  \n\xc2\xa0\n"},
  };
  const std::string usageTail =
      "usage: tezconv {command} [OPTIONS] LOG...\nTry 'tezconv {command} --help' for more "
      "information.\n";
  const Outcome usage{2, "tezconv: ", {}, true};
  const Case cases[] = {
      {"one log", {"-q", kLogName}, {0, "", {kLogName}}},
      {"options after the log", {kLogName, "-q"}, {0, "", {kLogName}}},
      {"-- ends the options", {"-q", "--", kLogName}, {0, "", {kLogName}}},
      {"a directory: its logs in name order",
       {"-q", "logs"},
       {0, "", {"logs/vemo01_a.txt", "logs/vemo03_c.txt"}}},
      {"a list after the arguments, a log in both",
       {"-q", "--files-from", "list", "./" + kLogName},
       {0, "", {"./" + kLogName, "logs/vemo02_b.dat"}}},
      {"a missing log, the others done",
       {"-q", "missing.txt", kLogName},
       {1, "tezconv: missing.txt: No such file or directory\n", {kLogName}}},
      {"not a regular file", {"-q", "/dev/null"}, {1, "tezconv: /dev/null: not a regular file\n"}},
      {"less than a sample",
       {"-q", "tiny.txt"},
       {1, "tezconv: tiny.txt: its size is 47 bytes, less than one sample (48 bytes)\n"},
       // --partial would refuse it too: no hint.
       {{"convert", {1, "tezconv: tiny.txt: its size is 47 bytes, not 2,880,000\n"}}}},
      {"one byte",
       {"-q", "one.txt"},
       {1, "tezconv: one.txt: its size is 1 byte, less than one sample (48 bytes)\n"},
       {{"convert", {1, "tezconv: one.txt: its size is 1 byte, not 2,880,000\n"}}}},
      {"a list's lines of blanks",
       {"-q", "--files-from", "blanks.list"},
       {1,
        "tezconv: \\x20\\x20: No such file or directory\ntezconv: \\u00a0: No such file or "
        "directory\n"}},
      {"an empty name, shown", {"-q", ""}, {1, "tezconv: '': No such file or directory\n"}},
      {"--files-from an empty name",
       {"-q", "--files-from", ""},
       {2, "tezconv: --files-from: the list's name is empty ('')\n" + usageTail}},
      {"--files-from= an empty name",
       {"-q", "--files-from=", kLogName},
       {2, "tezconv: --files-from: the list's name is empty ('')\n" + usageTail}},
      {"--output-dir= an empty name, the log not taken for it",
       {"-q", "--output-dir=", kLogName},
       {2,
        "tezconv: --output-dir: the output directory is empty ('', . is the working "
        "directory)\n" +
            usageTail},
       {{"info", usage}}},
      {"an empty output directory",
       {"-q", "-o", "", kLogName},
       {2,
        "tezconv: --output-dir: the output directory is empty ('', . is the working "
        "directory)\n" +
            usageTail},
       {{"info", usage}}},
      {"a short log",
       {"-q", "vemo07_short.txt"},
       {0, "", {"vemo07_short.txt"}},
       {{"convert",
         {1,
          "tezconv: vemo07_short.txt: its size is 4,817 bytes, not 2,880,000 (--partial "
          "converts its whole samples)\n"}}}},
      {"one name in two folders",
       {"-q", kLogName, "other/" + kLogName},
       {1,
        "tezconv: other/" + kLogName + ": its outputs would replace those of " + kLogName +
            ", a log of the same name\n",
        {kLogName}},
       {{"info", {0, "", {kLogName, "other/" + kLogName}}}}},
      {"names alike but for the extension",
       {"-q", "alike/vemo05.txt", "alike/vemo05.dat"},
       {1,
        "tezconv: alike/vemo05.dat: its outputs would replace those of alike/vemo05.txt\n",
        {"alike/vemo05.txt"}},
       {{"info", {0, "", {"alike/vemo05.txt", "alike/vemo05.dat"}}}}},
      {"a directory as output, made",
       {"-q", "-o", "a/b", kLogName},
       {0, "", {kLogName}, false, "", {}, "a/b/"},
       {{"info", usage}}},
      {"a summary unless -q",
       {kLogName},
       {0, "plotted 1 log (2.9 MB) into 1 file in ", {kLogName}, true},
       {{"convert", {0, "converted 1 log (2.9 MB) into 1 file in ", {kLogName}, true}},
        {"info", {0, "", {kLogName}}}}},
      {"--help",
       {"--help", kLogName},
       {0, "", {}, false, "Usage: tezconv {command} [OPTIONS] LOG...\n"}},
      {"no log", {"-q"}, {2, "tezconv: no log given\n" + usageTail}},
      {"unknown option", {"--bogus", kLogName}, usage},
      {"an option without its value", {kLogName, "-m"}, usage},
      {"module 2",
       {"-m", "2", kLogName},
       {2, "tezconv: --module: module must be 0, 1 or both", {}, true}},
      {"channel 12",
       {"-c", "12", kLogName},
       {2, "tezconv: --channel: channels must be 0-11", {}, true}},
      {"channel range backwards", {"-c", "5-2", kLogName}, {2, "tezconv: --channel:", {}, true}},
      {"channel list with a gap", {"-c", "1,,2", kLogName}, {2, "tezconv: --channel:", {}, true}},
      {"zero jobs",
       {"-j", "0", kLogName},
       {2, "tezconv: --jobs: '0' is not a whole number of jobs 1-256\n", {}, true}},
      {"jobs in hexadecimal",
       {"-j", "0x10", kLogName},
       {2, "tezconv: --jobs: '0x10' is not a whole number of jobs 1-256\n", {}, true}},
      {"jobs not whole",
       {"-j", "1.5", kLogName},
       {2, "tezconv: --jobs: '1.5' is not a whole number of jobs 1-256\n", {}, true}},
      {"jobs with a leading zero, decimal", {"-q", "-j", "08", kLogName}, {0, "", {kLogName}}},
      {"an option twice",
       {"-m", "0", "--module", "1", kLogName},
       {2,
        "tezconv: --module is given twice; it takes one value\nusage: tezconv {command}",
        {},
        true}},
      {"257 jobs", {"-j", "257", kLogName}, {2, "tezconv: --jobs:", {}, true}},
      {"jobs below zero", {"-j", "-3", kLogName}, usage},
      {"slots of one channel",
       {"-q", "-f", "slots", "-m", "1", "-c", "4", kLogName},
       {0, "", {}, false, "", {"module1_ch4_eng_" + kLogName, "module1_ch4_raw_" + kLogName}},
       {},
       "convert"},
      {"parquet",
       {"-q", "-f", "parquet", kLogName},
       {0, "", {}, false, "", {"vemo00_20140302103951.parquet"}},
       {},
       "convert"},
      {"parquet of a short log, --partial, gzip",
       {"-q", "--partial", "-f", "parquet", "--compression", "gzip", "vemo07_short.txt"},
       {0, "", {}, false, "", {"vemo07_short.parquet"}},
       {},
       "convert"},
      {"--decimal-comma with parquet",
       {"-f", "parquet", "--decimal-comma", kLogName},
       {2, "tezconv: --decimal-comma applies to the csv format only\nusage:", {}, true},
       {},
       "convert"},
      {"--no-header with parquet",
       {"-f", "parquet", "--no-header", kLogName},
       {2, "tezconv: --no-header applies to the csv format only\nusage:", {}, true},
       {},
       "convert"},
      {"--compression with csv",
       {"--compression", "zstd", kLogName},
       {2,
        "tezconv: --compression applies to the parquet and netcdf formats only\nusage:",
        {},
        true},
       {},
       "convert"},
      {"an unknown codec",
       {"-f", "parquet", "--compression", "lz4", kLogName},
       {2,
        "tezconv: --compression: the parquet format takes zstd, snappy, gzip or none, not 'lz4'",
        {},
        true},
       {},
       "convert"},
      {"a short log, --partial",
       {"-q", "--partial", "vemo07_short.txt"},
       {0, "", {"vemo07_short.txt"}},
       {},
       "convert"},
      {"one byte, --partial",
       {"-q", "--partial", "one.txt"},
       {1, "tezconv: one.txt: its size is 1 byte, less than one sample (48 bytes)\n"},
       {},
       "convert"},
      {"less than a sample, --partial",
       {"-q", "--partial", "tiny.txt"},
       {1, "tezconv: tiny.txt: its size is 47 bytes, less than one sample (48 bytes)\n"},
       {},
       "convert"},
      {"an option of another command",
       {"-q", "--json", kLogName},
       usage,
       {{"info", {0, "", {kLogName}}}}},
      {"rate infinite",
       {"--rate", "inf", kLogName},
       {2, "tezconv: --rate:", {}, true},
       {{"info", usage}}},
      {"rate zero",
       {"--rate", "0", kLogName},
       {2, "tezconv: --rate: the rate must be", {}, true},
       {{"info", usage}}},
      {"rate not a number",
       {"--rate", "fast", kLogName},
       {2, "tezconv: --rate:", {}, true},
       {{"info", usage}}},
      {"an x axis in seconds, a time column",
       {"-q", "--rate", "2.5", kLogName},
       {0, "", {kLogName}},
       {{"info", usage}}},
      {"with its index, a row for the log that failed too",
       {"-q", "--index", "-o", "out", kLogName, "tiny.txt"},
       {1,
        "tezconv: tiny.txt: its size is 47 bytes, less than one sample (48 bytes)\n",
        {},
        false,
        "",
        {"out/vemo00_20140302103951.svg", "out/index.html"}},
       {},
       "plot"},
      {"unknown format",
       {"-f", "xml", kLogName},
       {2, "tezconv: --format:", {}, true},
       {},
       "convert"},
  };
  for (const Command& command : kCommands) {
    for (const Case& c : cases) {
      if (c.only != nullptr && c.only != std::string(command.name)) {
        continue;
      }
      SCOPED_TRACE(std::string(command.name) + ": " + c.label);
      const auto other = c.otherwise.find(command.name);
      const Outcome& want = other != c.otherwise.end() ? other->second : c.outcome;
      const ScratchDirectory dir;
      for (const auto& [name, bytes] : given) {
        Put(dir.path / name, bytes);
      }
      const ProgramResult run = RunCommand(command, dir.path, c.arguments);
      EXPECT_EQ(run.exitCode, want.exitCode) << run.errors;
      const std::string errors = Replaced(want.errors, command.name);
      if (want.errorsStartOnly) {
        EXPECT_EQ(run.errors.substr(0, errors.size()), errors) << run.errors;
      } else {
        EXPECT_EQ(run.errors, errors);
      }
      if (!want.outputStart.empty()) {
        EXPECT_NE(run.output.find(Replaced(want.outputStart, command.name)), std::string::npos)
            << run.output;
      } else if (command.extension[0] != 0) {
        EXPECT_EQ(run.output, "");
      }
      EXPECT_EQ(LogsDone(command, run, dir.path, given),
                want.files.empty()
                    ? ExpectedDone(command, want.done, want.outputsIn)
                    : std::vector<std::string>(want.files.begin(), want.files.end()));
    }
  }
}

// A file of /proc tells a size of 0, one of /sys a page, and yet either reads its own bytes: every
// command takes it at the bytes it reads, so that the size it tells and the samples it reads agree,
// and --partial is offered only where it would convert.
TEST(EveryCommand, AFileOfProcOrSysIsTakenAtTheBytesItReads) {
  for (const fs::path proc : {"/proc/version", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
    SCOPED_TRACE(proc.string());
    if (!fs::exists(proc)) {
      continue;
    }
    // Read to its end: its size tells nothing.
    std::ifstream file(proc, std::ios::binary);
    const std::size_t bytes =
        std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()).size();
    std::string size = std::to_string(bytes);
    for (std::size_t at = size.size(); at > 3; at -= 3) {
      size.insert(at - 3, ",");
    }
    size += " bytes";
    const std::string name = proc.filename().string();
    const ScratchDirectory dir;
    const ProgramResult info = RunCommand(kCommands[1], dir.path, {"-q", proc.string()});
    const ProgramResult refused = RunCommand(kCommands[0], dir.path, {"-q", proc.string()});
    const ProgramResult converted =
        RunCommand(kCommands[0], dir.path, {"-q", "--partial", "-o", "out", proc.string()});
    if (bytes < 48) {
      const std::string tooShort = "tezconv: " + proc.string() + ": its size is " + size +
                                   ", less than one sample (48 bytes)\n";
      EXPECT_EQ(info.errors, tooShort);
      EXPECT_EQ(refused.errors,
                "tezconv: " + proc.string() + ": its size is " + size + ", not 2,880,000\n");
      EXPECT_EQ(converted.errors, tooShort);
      EXPECT_EQ(converted.exitCode, 1);
      continue;
    }
    EXPECT_EQ(info.exitCode, 0) << info.errors;
    EXPECT_NE(info.output.find("\"bytes\":" + std::to_string(bytes) + ","), std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("\"samples\":" + std::to_string(bytes / 48) + ","),
              std::string::npos)
        << info.output;
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.errors, "tezconv: " + proc.string() + ": its size is " + size +
                                  ", not 2,880,000 (--partial converts its whole samples)\n");
    EXPECT_EQ(converted.exitCode, 0) << converted.errors;
    EXPECT_EQ(Lines(ReadBytes(dir.path / "out" / (name + ".csv"))).size(), 1 + bytes / 48);
    const ProgramResult plotted =
        RunCommand(kCommands[2], dir.path, {"-q", "--index", "-o", "out", proc.string()});
    EXPECT_EQ(plotted.exitCode, 0) << plotted.errors;
    // The page tells the bytes read: the whole samples, and a part of one after them.
    const std::string rest = bytes % 48 == 0 ? "" : " and " + std::to_string(bytes % 48) + " byte";
    EXPECT_NE(ReadBytes(dir.path / "out/index.html")
                  .find("short: " + std::to_string(bytes / 48) + " of 60,000 samples" + rest),
              std::string::npos);
  }
}

TEST(EveryCommand, FailureLinesComeInTheLogsOrderWhateverTheJobs) {
  // Logs that fail at once among logs that take a while, over eight workers: the failures finish
  // in an order of their own, and their lines must not follow it.
  const ScratchDirectory dir;
  std::vector<std::string> arguments = {"-j", "8"};
  const std::string log = ConstantLog(9);
  for (int i = 0; i < 48; ++i) {
    // Every third log is whole, the others missing or of one byte.
    const std::string name = "vemo" + std::to_string(10 + i) + "_20140302103951.txt";
    // The numbers run from 10 to 57, all of two digits, so sorting the names as text gives the
    // order of the arguments.
    arguments.push_back(name);
    // A remainder of 1 leaves the log missing, 0 writes a whole one and 2 a single byte. Of the 48
    // names 16 succeed and 32 fail, for two different reasons.
    if (i % 3 != 1) {
      Put(dir.path / name, i % 3 == 0 ? log : "x");
    }
  }
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.name);
    // Three rounds, since the order in which threads finish can change from run to run.
    for (int round = 0; round < 3; ++round) {
      const ProgramResult run = RunCommand(command, dir.path, arguments);
      EXPECT_EQ(run.exitCode, 1);
      std::vector<std::string> lines = Lines(run.errors);
      // There is no -q here, so a summary line can follow the failures. It has no program name in
      // front, and left in the list it would be taken for a failure.
      if (!lines.empty() && !lines.back().starts_with("tezconv: ")) {
        lines.pop_back();  // the summary
      }
      std::vector<std::string> names;
      names.reserve(lines.size());
      for (const std::string& line : lines) {
        names.push_back(line.substr(0, line.find(".txt")));
      }
      std::vector<std::string> sorted = names;
      std::sort(sorted.begin(), sorted.end());
      // Checked before the order, because a list with lines missing, or an empty one, could be
      // sorted too.
      ASSERT_EQ(names.size(), 32U) << run.errors;
      EXPECT_EQ(names, sorted) << run.errors;
    }
  }
}

// Runs `command` over `logs` logs of one sample at a time under `options`' limits.
ProgramResult RunLimited(const Command& command, const fs::path& directory, unsigned jobs,
                         ProgramOptions options) {
  std::vector<std::string> arguments = {"-j", std::to_string(jobs)};
  if (command.extension[0] != 0) {
    arguments.insert(arguments.end(), {"-o", "out"});
  }
  // convert refuses a log of one sample unless --partial is given; info and plot are expected to
  // take it as it is.
  if (std::string(command.name) == "convert") {
    arguments.push_back("--partial");
  }
  arguments.push_back("logs");
  return RunCommand(command, directory, arguments, std::move(options));
}

void PutTinyLogs(const fs::path& directory, int count) {
  const std::string log = ConstantLog(7, 1);
  for (int i = 0; i < count; ++i) {
    // Counting from 100000 gives six digits from the start, so the names keep one length and their
    // text order is the order of writing.
    Put(directory / "logs" / ("vemo00_20140302" + std::to_string(100000 + i) + ".txt"), log);
  }
}

TEST(EveryCommand, AWantOfMemoryFailsTheLogsConcernedNotTheCall) {
  if (kSanitized) {
    GTEST_SKIP() << "a sanitizer's address space is beyond any limit";
  }
  const ScratchDirectory dir;
  PutTinyLogs(dir.path, 40);
  const std::map<std::string, std::string> noMemory = {{"convert", "no memory for its conversion"},
                                                       {"info", "no memory for its report"},
                                                       {"plot", "no memory for its sheet"}};
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.name);
    // From the least address space the call starts in, where no log's buffer fits, up to where
    // every log is done: each log is done or fails for want of memory, and the call ends.
    ProgramOptions options;
    options.stackLimit = 1 << 20;
    unsigned long long low = 1ULL << 20;
    unsigned long long high = 1ULL << 32;
    while (high - low > (1ULL << 18)) {
      options.addressSpaceLimit = (low + high) / 2;
      ProgramOptions probe = options;
      probe.arguments = {command.name, "--help"};
      (RunProgram(dir.path, probe).exitCode == 0 ? high : low) = options.addressSpaceLimit;
    }
    int failedRuns = 0;
    int doneRuns = 0;
    for (unsigned long long limit = high; limit < 8 * high; limit += limit / 8) {
      options.addressSpaceLimit = limit;
      fs::remove_all(dir.path / "out");
      const ProgramResult run = RunLimited(command, dir.path, 8, options);
      SCOPED_TRACE("address space " + std::to_string(limit));
      ASSERT_EQ(run.signal, 0) << run.errors;
      std::size_t failures = 0;
      std::set<std::string> failed;
      for (const std::string& line : Lines(run.errors)) {
        if (line.starts_with("tezconv: logs/")) {
          // Memory may run out for the work or, later, for a part of the output being written.
          const std::string log = line.substr(14, line.find(".txt: ") - 14);
          const std::string reason = line.substr(std::min(line.size(), 14 + log.size() + 6));
          EXPECT_TRUE(reason == noMemory.at(command.name) ||
                      (reason.starts_with("cannot write out/" + log + ".") &&
                       reason.find(": no memory for its ") != std::string::npos))
              << line;
          failed.insert(log);
          ++failures;
        } else if (line.starts_with("tezconv: ")) {
          // The call may find no memory for listing the logs or for what its workers share.
          EXPECT_TRUE(line == "tezconv: logs: Cannot allocate memory" ||
                      line.starts_with("tezconv: out: no memory for the "))
              << line;
          ++failures;
        }
      }
      EXPECT_EQ(run.exitCode, failures == 0 ? 0 : 1) << run.errors;
      // Only the outputs of the logs done are left: none of a failed log, no temporary.
      if (command.extension[0] != 0 && fs::exists(dir.path / "out")) {
        for (const std::string& name : NamesIn(dir.path / "out")) {
          const std::string log = name.substr(0, name.find('.'));
          EXPECT_EQ(name, log + "." + command.extension) << run.errors;
          EXPECT_EQ(failed.count(log), 0U) << name;
        }
      }
      (failures == 0 ? doneRuns : failedRuns) += 1;
      if (failures == 0) {
        EXPECT_EQ(command.extension[0] == 0      ? Lines(run.output).size()
                  : fs::exists(dir.path / "out") ? NamesIn(dir.path / "out").size()
                                                 : 0,
                  40U);
        break;
      }
    }
    // The limits went from no log done to every log done.
    EXPECT_GT(failedRuns, 0);
    EXPECT_EQ(doneRuns, 1);
  }
}

TEST(EveryCommand, WhenNoThreadCanStartTheCallingThreadDoesTheWork) {
  if (kSanitized) {
    GTEST_SKIP() << "a sanitizer's address space is beyond any limit";
  }
  const ScratchDirectory dir;
  PutTinyLogs(dir.path, 40);
  for (const Command& command : kCommands) {
    SCOPED_TRACE(command.name);
    // Each thread's stack would be as large as the main one's limit, more than the address space
    // allows, which has room for one worker's memory but not for the 40 that the jobs would have.
    ProgramOptions options;
    // 1 GiB for a thread's stack against 64 MiB of address space in all: no such stack can be
    // reserved, while the main thread's stack grows as it is used.
    options.stackLimit = 1ULL << 30;
    options.addressSpaceLimit = 64ULL << 20;
    fs::remove_all(dir.path / "out");
    const ProgramResult run = RunLimited(command, dir.path, 64, options);
    // Failing to start threads must not fail the call: the code is still 0, and below, the 40 logs
    // must give 40 report lines or 40 output files.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.signal, 0);
    if (command.extension[0] == 0) {
      EXPECT_EQ(Lines(run.output).size(), 40U);
    } else {
      EXPECT_EQ(NamesIn(dir.path / "out").size(), 40U);
    }
  }
}

// The temporaries of this program among `names`.
std::vector<std::string> Temporaries(const std::set<std::string>& names) {
  std::vector<std::string> found;
  for (const std::string& name : names) {
    // Names can have folders in front, as in out/, so the prefix is looked for in the last part
    // alone.
    if (fs::path(name).filename().string().starts_with(".tezconv-")) {
      found.push_back(name);
    }
  }
  return found;
}

TEST(EveryCommand, AnInterruptEndsTheCallAsTheSignalWouldLeavingNoTemporary) {
  // Once and twice: the second ends the call at once, while the workers may be writing.
  const ScratchDirectory dir;
  const std::string log = ConstantLog(4);
  for (int i = 0; i < 60; ++i) {
    Put(dir.path / "logs" / ("vemo0" + std::to_string(i % 10) + "_" + std::to_string(i) + ".txt"),
        log);
  }
  for (const Command& command : kCommands) {
    std::vector<std::string> arguments = {"-q", "-j", "2"};
    if (command.extension[0] != 0) {
      arguments.insert(arguments.end(), {"-o", "out"});
    }
    arguments.push_back("logs");
    // The signal comes a third of the way into a call as long as this machine's uninterrupted
    // one, so that it falls within the call however fast or loaded the machine.
    fs::remove_all(dir.path / "out");
    const auto whole = std::chrono::steady_clock::now();
    ASSERT_EQ(RunCommand(command, dir.path, arguments).exitCode, 0);
    const auto third = (std::chrono::steady_clock::now() - whole) / 3;
    int interrupted = 0;
    for (const int interrupts : {1, 2}) {
      for (const bool named : {false, true}) {
        SCOPED_TRACE(std::string(command.name) + ", " + std::to_string(interrupts) + " interrupts" +
                     (named ? ", named temporaries" : ""));
        fs::remove_all(dir.path / "out");
        ProgramOptions options;
        if (named) {
          options.environment = {"TEZCONV_NAMED_TEMPORARIES=1"};
        }
        options.interruptSignals.assign(static_cast<std::size_t>(interrupts), SIGINT);
        const auto start = std::chrono::steady_clock::now();
        options.interruptWhen = [start, third] {
          return std::chrono::steady_clock::now() - start > third;
        };
        const ProgramResult run = RunCommand(command, dir.path, arguments, options);
        if (run.exitCode == 0) {
          continue;  // done before the signal came
        }
        ++interrupted;
        EXPECT_EQ(run.signal, SIGINT) << run.errors;
        if (interrupts == 1) {
          EXPECT_EQ(run.errors, "");
          EXPECT_EQ(Temporaries(NamesIn(dir.path)), std::vector<std::string>{});
        }
        // Every output there is whole: the interrupt cuts no file.
        const std::map<std::string, std::string> outputs =
            fs::exists(dir.path / "out") ? FilesIn(dir.path / "out")
                                         : std::map<std::string, std::string>{};
        for (const auto& [name, bytes] : outputs) {
          if (command.extension == std::string("svg")) {
            EXPECT_TRUE(bytes.ends_with("</svg>\n")) << name;
          } else {
            EXPECT_EQ(Lines(bytes).size(), 1U + kLogSamples) << name;
          }
        }
        // info's reports are whole lines.
        EXPECT_TRUE(run.output.empty() || run.output.ends_with("}\n")) << run.output.size();
      }
    }
    // A call that always ended before its signal would prove nothing.
    EXPECT_GT(interrupted, 0) << command.name;
  }
}

// Runs the program on a pseudo-terminal and looks at the raw characters sent to it. For convert
// and plot the display must appear, be blanked out and give way to the summary; with -q, or for
// info, it must not appear.
TEST(EveryCommand, TheProgressDisplayOnATerminalAndItsClearing) {
  struct Case {
    const Command& command;
    std::vector<std::string> extra;
    bool progress;
    std::string summary;  // "" for none
  };
  const Case cases[] = {
      {kCommands[0], {"-o", "out"}, true, "converted 3 logs (8.6 MB) into 3 files in "},
      {kCommands[2], {"-o", "out"}, true, "plotted 3 logs (8.6 MB) into 3 files in "},
      {kCommands[0], {"-q", "-o", "out"}, false, ""},
      // info's reports on the terminal show how far it is: a progress line would come between.
      {kCommands[1], {}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command.name) + (c.progress ? "" : ", no progress"));
    const ScratchDirectory dir;
    // 3 x 2,880,000 bytes are 8,640,000, the 8.6 MB in the summaries.
    for (int i = 0; i < 3; ++i) {
      Put(dir.path / "logs" / ("vemo0" + std::to_string(i) + "_x.txt"), ConstantLog(8));
    }
    TerminalOptions options;
    // The command line is built here and not by RunCommand, so info runs without --json.
    options.arguments = {c.command.name, "-j", "1"};
    options.arguments.insert(options.arguments.end(), c.extra.begin(), c.extra.end());
    options.arguments.push_back("logs");
    TerminalRun run;
    if (!StartOnTerminal(run, dir.path, options)) {
      GTEST_SKIP() << "no pseudo-terminal to be had";
    }
    // Asserted, because the status and the screen are final only once the program has ended.
    ASSERT_TRUE(EndsWithin(run, Limit(30000))) << run.screen;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.screen;
    // The first tick comes as the worker starts: "0/3 logs" or further, drawn over and cleared
    // with blanks.
    const std::size_t shown = run.screen.find("/3 logs");
    // The slash in the search keeps the "3 logs" of the summary from being taken for the display.
    EXPECT_EQ(shown != std::string::npos, c.progress) << run.screen;
    if (c.progress) {
      const std::size_t summary = run.screen.find(c.summary);
      ASSERT_NE(summary, std::string::npos) << run.screen;
      EXPECT_LT(shown, summary);
      // Cleared before the summary: blanks over the display, the cursor back at the start.
      const std::string before = run.screen.substr(0, summary);
      // The last character before the summary must be the return that brings the cursor back after
      // the blanks; the blanks that follow an earlier return show that the old text was written
      // over.
      EXPECT_TRUE(before.ends_with("\r")) << before;
      EXPECT_NE(before.find("\r        "), std::string::npos) << before;
      EXPECT_TRUE(run.screen.ends_with("\r\n")) << run.screen;
    } else if (!c.summary.empty()) {
      EXPECT_NE(run.screen.find(c.summary), std::string::npos);
    }
    // info is left out, since its reports do appear on the screen; a quiet convert must print
    // nothing at all.
    if (!c.progress && c.command.extension[0] != 0) {
      EXPECT_EQ(run.screen, "");
    }
  }
}

}  // namespace
