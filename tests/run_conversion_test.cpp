// Runs of the whole program through the conversion and the writing of its two files.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/run_check.h"

namespace {

// Runs the whole program on a log and checks its console output and the files it leaves against
// expectations built by the test support. The first test varies the log name and the module
// selection, each in a single checked run; the second makes two runs in one directory. The
// expected console output is the same for every run here, even where nothing is converted.
const std::string kFullRun = FullRunOutput();

TEST(ConversionRun, TheSelectionChoosesTheModule) {
  struct Case {
    const char* label;
    std::string logName;
    std::string answers;
    std::string prefix;
    // The index of the expected value within a sample: channel 5 of the second module is 12 + 5 =
    // 17.
    int valueInSample;  // -1: nothing converted
  };
  const Case cases[] = {
      {"first module", kLogName, "0\n5\n", "module0_ch5", 5},
      {"second module", kLogName, "1\n5\n", "module0_ch5", 17},
      {"no such module", kLogName, "2\n5\n", "module0_ch5", -1},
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

TEST(ConversionRun, ALaterRunReplacesTheFilesOfAnEarlierOne) {
  const ScratchDirectory dir;
  WriteBytes(dir.path / kLogName, FullRangeLog());
  // Both runs write the same file names, as the module0 prefix doesn't change with the selection.
  // Only the counts tell them apart: value 6 of each sample first, then 12 + 6 = 18.
  for (const int selection : {0, 1}) {
    const ProgramResult run =
        RunProgram(dir.path, {kLogName + "\n" + std::to_string(selection) + "\n6\n"});
    ExpectSameText("output", run.output, kFullRun);
    ExpectDirectoryHolds(dir.path, ConvertedFiles(kLogName, FullRangeLog(), "module0_ch6",
                                                  CountsOf(FullRangeLog(), 12 * selection + 6)));
  }
}

}  // namespace
