// Runs of the whole program against bad input and a hostile system: a disk that fills, logs it
// may not open, names the file system refuses or that are not text, and no standard input.
// Every run must end with status 0 (a sanitizer report would change it) and leave no file wrong.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>

#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/run_check.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kEngFileBytes = 10080000;
constexpr std::size_t kRawFileBytes = 7200000;

// --- A disk that fills while the output files are written.

struct FullDisk {
  const char* label;
  std::size_t limit;  // bytes a file may reach
};

// Names the case by its size in the test list.
void PrintTo(const FullDisk& disk, std::ostream* out) {
  *out << "limit " << disk.limit;
}

class FullDiskRun : public ::testing::TestWithParam<FullDisk> {};

TEST_P(FullDiskRun, LeavesAPrefixOfEachFileAndOneMessagePerShortFile) {
  const std::size_t limit = GetParam().limit;
  const std::vector<std::uint16_t> counts = CountsOf(FullRangeLog(), 4);
  const std::string eng = ExpectedEngFile(counts).substr(0, limit);
  const std::string raw = ExpectedRawFile(counts).substr(0, limit);
  std::string messages;
  for (const std::size_t fileBytes : {kEngFileBytes, kRawFileBytes}) {
    if (limit < fileBytes) {
      messages += kWriteErrorText;
    }
  }
  CheckRun({{kLogName, FullRangeLog()}}, {kLogName + "\n0\n4\n",
                                          Prompts() + ProgressLines() + messages + kDoneText,
                                          {{kLogName, FullRangeLog()},
                                           {"module0_ch4_eng_" + kLogName, eng},
                                           {"module0_ch4_raw_" + kLogName, raw}},
                                          limit});
}

// Blocks are 10,080 bytes in the engineering file and 7,200 in the raw file.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FullDiskRun,
    ::testing::Values(FullDisk{"OneByte", 1}, FullDisk{"InAnEngBlock", 1000000},
                      FullDisk{"BlockEdgeOfBoth", 5040000}, FullDisk{"NearRawEnd", 7199900},
                      FullDisk{"RawLastBlockStart", 7192800}, FullDisk{"InRawLastBlock", 7195000},
                      FullDisk{"WholeRawFile", 7200000}, FullDisk{"EngLastBlockStart", 10069920},
                      FullDisk{"InEngLastBlock", 10075000}, FullDisk{"EngOneByteShort", 10079999}),
    [](const ::testing::TestParamInfo<FullDisk>& info) { return std::string(info.param.label); });

// --- Files the program may not open.

// Makes `dir` usable by the unprivileged child when the test runs as root.
void OpenToNobody(const fs::path& dir) {
  fs::permissions(dir, fs::perms::all);
}

// Runs the program as nobody when the test runs as root, answering `input`.
ProgramResult RunUnprivileged(const fs::path& dir, const std::string& input) {
  ProgramOptions options;
  options.input = input;
  options.unprivileged = true;
  return RunProgram(dir, options);
}

constexpr const char* kRootStays =
    "running as root and cannot become nobody: permissions do not apply";

TEST(FaultRun, ALogThatCannotBeOpenedIsReportedAndLeftAlone) {
  struct Case {
    const char* label;
    bool directory;
    fs::perms perms;  // of the log file
  };
  const Case cases[] = {
      {"a directory", true, fs::perms::all},
      {"read only", false, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
      {"write only", false,
       fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write},
      {"no access", false, fs::perms::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchDirectory dir;
    OpenToNobody(dir.path);
    std::map<std::string, std::string> before;
    if (c.directory) {
      fs::create_directory(dir.path / kLogName);
      before[kLogName] = kDirectoryEntry;
    } else {
      WriteBytes(dir.path / kLogName, FullRangeLog());
      fs::permissions(dir.path / kLogName, c.perms);
      before[kLogName] = FullRangeLog();
    }
    const ProgramResult run = RunUnprivileged(dir.path, kLogName + "\n0\n3\n");
    if (run.exitCode == kCannotDropRoot) {
      GTEST_SKIP() << kRootStays;
    }
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, Prompts() + kOpenFailedText);
    fs::permissions(dir.path / kLogName, fs::perms::owner_all);
    ExpectDirectoryHolds(dir.path, before);
  }
}

TEST(FaultRun, AnOutputThatCannotBeWrittenEndsTheRunSilently) {
  const std::vector<std::uint16_t> counts = CountsOf(FullRangeLog(), 3);
  const std::string eng = "module0_ch3_eng_" + kLogName;
  const std::string raw = "module0_ch3_raw_" + kLogName;
  const std::string old = "an earlier run's file\n";
  struct Case {
    const char* label;
    std::string logDirectory;  // where the log is, typed before its name; empty for none
    std::string readOnly;      // the output file that exists and may not be written; empty for none
    std::map<std::string, std::string> outputs;  // what the directory holds afterwards
  };
  const Case cases[] = {
      // The prefix goes before the directory part, naming a directory that does not exist.
      {"a directory part in the name", "sub", "", {{"sub", kDirectoryEntry}}},
      {"engineering file may not be written", "", eng, {{kLogName, FullRangeLog()}, {eng, old}}},
      {"raw file may not be written",
       "",
       raw,
       {{kLogName, FullRangeLog()}, {eng, ExpectedEngFile(counts)}, {raw, old}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchDirectory dir;
    OpenToNobody(dir.path);
    const fs::path logDirectory = dir.path / c.logDirectory;
    fs::create_directories(logDirectory);
    WriteBytes(logDirectory / kLogName, FullRangeLog());
    std::string typedName = kLogName;
    if (!c.logDirectory.empty()) {
      typedName = c.logDirectory + "/" + kLogName;
    }
    ProgramResult run;
    if (c.readOnly.empty()) {
      run = RunProgram(dir.path, {typedName + "\n0\n3\n"});
    } else {
      fs::permissions(dir.path / kLogName, fs::perms::all);
      WriteBytes(dir.path / c.readOnly, old);
      fs::permissions(dir.path / c.readOnly, fs::perms::owner_read | fs::perms::others_read);
      run = RunUnprivileged(dir.path, typedName + "\n0\n3\n");
      if (run.exitCode == kCannotDropRoot) {
        GTEST_SKIP() << kRootStays;
      }
    }
    EXPECT_EQ(run.exitCode, 0);
    ExpectSameText("output", run.output, Prompts() + ProgressLines());
    ExpectDirectoryHolds(dir.path, c.outputs);
  }
}

// --- Names.

// A log name of `bytes` bytes that carries id 7.
std::string NameOfLength(std::size_t bytes) {
  return "vemo07_" + std::string(bytes - 11, 'n') + ".txt";
}

TEST(FaultRun, NamesAtAndBeyondTheFileSystemsLimits) {
  const std::vector<std::uint16_t> counts = CountsOf(FullRangeLog(), 15);
  struct Case {
    const char* label;
    std::string name;
    bool logExists;
    std::string output;
    bool converted;
  };
  // Linux takes 255 bytes per name: the prefix of 16 makes a 255-byte log's outputs too long.
  const Case cases[] = {
      {"longest that converts", NameOfLength(255 - 16), true,
       Prompts() + ProgressLines() + kDoneText, true},
      {"255 bytes", NameOfLength(255), true, Prompts() + ProgressLines(), false},
      {"256 bytes", NameOfLength(256), false, Prompts() + kOpenFailedText, false},
      {"5,000 bytes", NameOfLength(5000), false, Prompts() + kOpenFailedText, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::map<std::string, std::string> given;
    if (c.logExists) {
      given[c.name] = FullRangeLog();
    }
    std::map<std::string, std::string> files = given;
    if (c.converted) {
      files["module7_ch3_eng_" + c.name] = ExpectedEngFile(counts);
      files["module7_ch3_raw_" + c.name] = ExpectedRawFile(counts);
    }
    CheckRun(given, {c.name + "\n1\n3\n", c.output, files});
  }
}

TEST(FaultRun, NamesAreTakenAsTypedByteForByte) {
  const std::string other = MakeLog(
      kLogSamples, [](int j, int v) { return static_cast<std::uint16_t>(4095 - (j + v) % 4096); });
  struct Case {
    const char* label;
    std::map<std::string, std::string> given;
    std::string input;
    std::string converted;  // the log name the outputs carry
    int valueInSample;
  };
  const Case cases[] = {
      // The token ends at the space; "b.txt" is then no number for either question.
      {"a space ends the name",
       {{"vemo00_a", FullRangeLog()}, {"vemo00_a b.txt", other}},
       "vemo00_a b.txt\n1\n4\n",
       "vemo00_a",
       0},
      {"bytes that are not UTF-8",
       {{"vemo00_\xff\xc3(\x80\xfe.txt", FullRangeLog()}, {"vemo00_?(?.txt", other}},
       "vemo00_\xff\xc3(\x80\xfe.txt\n1\n4\n",
       "vemo00_\xff\xc3(\x80\xfe.txt",
       16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<std::uint16_t> counts = CountsOf(FullRangeLog(), c.valueInSample);
    const std::string prefix = "module0_ch" + std::to_string(c.valueInSample % 12);
    std::map<std::string, std::string> files = c.given;
    files[prefix + "_eng_" + c.converted] = ExpectedEngFile(counts);
    files[prefix + "_raw_" + c.converted] = ExpectedRawFile(counts);
    CheckRun(c.given, {c.input, Prompts() + ProgressLines() + kDoneText, files});
  }
}

// --- Standard input.

TEST(FaultRun, NoStandardInputAtAllEndsAfterTheOpenFailure) {
  // With descriptor 0 closed, no answer can be read: the name stays empty.
  const ScratchDirectory dir;
  WriteBytes(dir.path / kLogName, FullRangeLog());
  ProgramOptions options;
  options.closeInput = true;
  const ProgramResult run = RunProgram(dir.path, options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, Prompts() + kOpenFailedText);
  ExpectDirectoryHolds(dir.path, {{kLogName, FullRangeLog()}});
}

TEST(FaultRun, WithoutStandardOutputTheFilesOpenedLaterAreNotWrittenTo) {
  // With descriptor 1 closed, the log would get it, and the messages would land in the log.
  const ScratchDirectory dir;
  const std::string shortLog = FullRangeLog().substr(0, 1000);
  WriteBytes(dir.path / kLogName, shortLog);
  ProgramOptions options;
  options.input = kLogName + "\n0\n3\n";
  options.closeOutput = true;
  const ProgramResult run = RunProgram(dir.path, options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0);
  const std::vector<std::uint16_t> counts = CountsOf(shortLog, 3);
  ExpectDirectoryHolds(dir.path, ConvertedFiles(kLogName, shortLog, "module0_ch3", counts));
}

TEST(FaultRun, AReaderOfStandardOutputThatGoesAwayDoesNotStopTheRun) {
  // The reader leaves after the prompts; the progress lines then have nowhere to go.
  const ScratchDirectory dir;
  WriteBytes(dir.path / kLogName, FullRangeLog());
  ProgramOptions options;
  options.input = kLogName + "\n0\n3\n";
  options.outputReadLimit = Prompts().size();
  const ProgramResult run = RunProgram(dir.path, options);
  EXPECT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 0);
  ExpectDirectoryHolds(dir.path, ConvertedFiles(kLogName, FullRangeLog(), "module0_ch3",
                                                CountsOf(FullRangeLog(), 3)));
}

}  // namespace
