// Runs of the whole program through the conversion and the writing of its two files.
#include <gtest/gtest.h>

#include <string>

#include "log_fixture.h"
#include "program_run.h"
#include "run_check.h"

namespace {

const std::string kFullRun = FullRunOutput();

TEST(ConversionRun, TheSelectionChoosesTheModule) {
  struct Case {
    const char* label;
    std::string logName;
    std::string answers;
    std::string prefix;
    int valueInSample;  // -1: nothing converted
  };
  const Case cases[] = {
      {"first module", kLogName, "0\n5\n", "module0_ch5", 5},
      {"second module", kLogName, "1\n5\n", "module0_ch5", 17},
      {"no such module", kLogName, "2\n5\n", "module0_ch5", -1},
      {"65,537 is the second", kLogName, "65537\n0\n", "module0_ch0", 12},
      {"second module of id 7", "vemo07_x.txt", "1\n11\n", "module7_ch11", 23},
      {"id 65,535 has no second module", "vemo-1_x.txt", "1\n5\n", "module65535_ch5", -1},
      {"id 65,535 has a first", "vemo-1_x.txt", "0\n5\n", "module65535_ch5", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<std::uint16_t> counts = c.valueInSample < 0
                                                  ? std::vector<std::uint16_t>()
                                                  : CountsOf(FullRangeLog(), c.valueInSample);
    CheckRun({{c.logName, FullRangeLog()}},
             {c.logName + "\n" + c.answers, kFullRun,
              ConvertedFiles(c.logName, FullRangeLog(), c.prefix, counts)});
  }
}

TEST(ConversionRun, MissingSamplesOfAShortLogConvertAsZero) {
  const std::string log = FullRangeLog().substr(0, 4800);  // 100 samples
  std::vector<std::uint16_t> counts = CountsOf(log, 2);
  EXPECT_EQ(counts[100], 0);
  CheckRun({{kLogName, log}},
           {kLogName + "\n0\n2\n", Prompts() + kReadErrorText + ProgressLines() + kDoneText,
            ConvertedFiles(kLogName, log, "module0_ch2", counts)});
}

TEST(ConversionRun, AnOutputThatCannotBeCreatedEndsTheRunSilently) {
  // The prefix goes before the directory part, naming a directory that does not exist.
  const ScratchDirectory dir;
  std::filesystem::create_directory(dir.path / "sub");
  WriteBytes(dir.path / "sub" / kLogName, FullRangeLog());
  const ProgramResult run = RunProgram(dir.path, {"sub/" + kLogName + "\n0\n3\n"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.output, Prompts() + ProgressLines());
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path)) {
    EXPECT_EQ(entry.path().filename(), "sub");
    ++entries;
  }
  EXPECT_EQ(entries, 1U);
}

TEST(ConversionRun, ALaterRunReplacesTheFilesOfAnEarlierOne) {
  const ScratchDirectory dir;
  WriteBytes(dir.path / kLogName, FullRangeLog());
  for (const int selection : {0, 1}) {
    const ProgramResult run =
        RunProgram(dir.path, {kLogName + "\n" + std::to_string(selection) + "\n6\n"});
    EXPECT_EQ(run.output, kFullRun);
    const std::vector<std::uint16_t> counts = CountsOf(FullRangeLog(), 12 * selection + 6);
    EXPECT_TRUE(ReadBytes(dir.path / ("module0_ch6_eng_" + kLogName)) == ExpectedEngFile(counts));
    EXPECT_TRUE(ReadBytes(dir.path / ("module0_ch6_raw_" + kLogName)) == ExpectedRawFile(counts));
  }
}

}  // namespace
