// Runs of the whole program through the conversion and the writing of its two files.
#include <gtest/gtest.h>

#include <string>

#include "log_fixture.h"
#include "program_run.h"
#include "run_check.h"

namespace {

const std::string kLog = "vemo00_20140302103951.txt";
const std::string kFullRun = Prompts() + ProgressLines() + kDoneText;

// Counts over the whole 16-bit range, so that long texts run into the next slot.
const std::string& WideLog() {
  static const std::string log = MakeLog(kLogSamples, [](int j, int v) {
    return static_cast<std::uint16_t>((j * 2654435761U + static_cast<unsigned>(v) * 40503U) >> 7);
  });
  return log;
}

std::map<std::string, std::string> Files(const std::string& logName, const std::string& log,
                                         const std::string& prefix,
                                         const std::vector<std::uint16_t>& counts) {
  return {{logName, log},
          {prefix + "_eng_" + logName, ExpectedEngFile(counts)},
          {prefix + "_raw_" + logName, ExpectedRawFile(counts)}};
}

TEST(ConversionRun, TheSelectionChoosesTheModule) {
  struct Case {
    const char* label;
    std::string logName;
    std::string answers;
    std::string prefix;
    int valueInSample;  // -1: nothing converted
  };
  const Case cases[] = {
      {"first module", kLog, "0\n5\n", "module0_ch5", 5},
      {"second module", kLog, "1\n5\n", "module0_ch5", 17},
      {"no such module", kLog, "2\n5\n", "module0_ch5", -1},
      {"65,537 is the second", kLog, "65537\n0\n", "module0_ch0", 12},
      {"second module of id 7", "vemo07_x.txt", "1\n11\n", "module7_ch11", 23},
      {"id 65,535 has no second module", "vemo-1_x.txt", "1\n5\n", "module65535_ch5", -1},
      {"id 65,535 has a first", "vemo-1_x.txt", "0\n5\n", "module65535_ch5", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<std::uint16_t> counts =
        c.valueInSample < 0 ? std::vector<std::uint16_t>() : CountsOf(WideLog(), c.valueInSample);
    CheckRun({{c.logName, WideLog()}}, {c.logName + "\n" + c.answers, kFullRun,
                                        Files(c.logName, WideLog(), c.prefix, counts)});
  }
}

TEST(ConversionRun, MissingSamplesOfAShortLogConvertAsZero) {
  const std::string log = WideLog().substr(0, 4800);  // 100 samples
  std::vector<std::uint16_t> counts = CountsOf(log, 2);
  EXPECT_EQ(counts[100], 0);
  CheckRun({{kLog, log}},
           {kLog + "\n0\n2\n", Prompts() + kReadErrorText + ProgressLines() + kDoneText,
            Files(kLog, log, "module0_ch2", counts)});
}

TEST(ConversionRun, AnOutputThatCannotBeCreatedEndsTheRunSilently) {
  // The prefix goes before the directory part, naming a directory that does not exist.
  const ScratchDirectory dir;
  std::filesystem::create_directory(dir.path / "sub");
  WriteBytes(dir.path / "sub" / kLog, WideLog());
  const ProgramResult run = RunProgram(dir.path, {"sub/" + kLog + "\n0\n3\n"});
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
  WriteBytes(dir.path / kLog, WideLog());
  for (const int selection : {0, 1}) {
    const ProgramResult run =
        RunProgram(dir.path, {kLog + "\n" + std::to_string(selection) + "\n6\n"});
    EXPECT_EQ(run.output, kFullRun);
    const std::vector<std::uint16_t> counts = CountsOf(WideLog(), 12 * selection + 6);
    EXPECT_TRUE(ReadBytes(dir.path / ("module0_ch6_eng_" + kLog)) == ExpectedEngFile(counts));
    EXPECT_TRUE(ReadBytes(dir.path / ("module0_ch6_raw_" + kLog)) == ExpectedRawFile(counts));
  }
}

}  // namespace
