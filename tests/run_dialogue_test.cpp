// Runs of the whole program through its dialogue and the reading of the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/log_fixture.h"
#include "tests/support/run_check.h"

namespace {

// Built on the first call and shared by reference afterwards, so the many cases below do not build
// the log again.
const std::string& FullLog() {
  static const std::string log = PositionLog();
  return log;
}

// The two files of converting value `valueInSample` of `log`, named for `id` and `channel`.
std::map<std::string, std::string> Converted(const std::string& logName, const std::string& log,
                                             int id, int channel, int valueInSample) {
  // `id` and `channel` go only into the file names and `valueInSample` only picks the counts, so
  // the two need not agree: module 1, channel 3 of a log named for id 0 is "module0_ch3" with
  // value 12 + 3 = 15.
  return ConvertedFiles(logName, log,
                        "module" + std::to_string(id) + "_ch" + std::to_string(channel),
                        CountsOf(log, valueInSample));
}

const std::string kFullRun = FullRunOutput();

TEST(DialogueRun, AnswersAsTheOperatorTypesThem) {
  struct Case {
    const char* label;
    std::string input;
    std::string output;
    // What must be there after the run, the log included: a run that converts nothing lists the
    // log alone.
    std::map<std::string, std::string> files;
  };
  // The value expected is 12 x module + channel. Answers wrap at 65,536: 65,537 becomes module 1,
  // so channel 2 is value 14, and 65,539 becomes channel 3. An answer that cannot be read counts
  // as 0, hence value 0 for "x 5" and for input that ends after the name.
  const Case cases[] = {
      {"typical", kLogName + "\n0\n3\n", kFullRun, Converted(kLogName, FullLog(), 0, 3, 3)},
      {"all on one line", kLogName + " 1 3\n", kFullRun, Converted(kLogName, FullLog(), 0, 3, 15)},
      {"CR LF line ends", kLogName + "\r\n1\r\n11\r\n", kFullRun,
       Converted(kLogName, FullLog(), 0, 11, 23)},
      {"module answer 65,537 counts as 1", kLogName + "\n65537\n2\n", kFullRun,
       Converted(kLogName, FullLog(), 0, 2, 14)},
      {"channel 65,539 is channel 3", kLogName + "\n0\n65539\n", kFullRun,
       Converted(kLogName, FullLog(), 0, 3, 3)},
      {"a non-number is met by the next question too", kLogName + "\nx 5\n", kFullRun,
       Converted(kLogName, FullLog(), 0, 0, 0)},
      {"channel 12 ends at once", kLogName + "\n0\n12\n", Prompts(), {{kLogName, FullLog()}}},
      {"channel -1 is 65,535", kLogName + "\n0\n-1\n", Prompts(), {{kLogName, FullLog()}}},
      {"missing log, channel 15",
       "other.txt\n0\n15\n",
       Prompts() + kOpenFailedText,
       {{kLogName, FullLog()}}},
      {"end of input before the first answer",
       "",
       Prompts() + kOpenFailedText,
       {{kLogName, FullLog()}}},
      {"end of input after the name", kLogName, kFullRun, Converted(kLogName, FullLog(), 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    CheckRun({{kLogName, FullLog()}}, {c.input, c.output, c.files});
  }
}

// The first literal is split after \x1b because a hex escape takes in every hex digit that follows
// it: joined, the "af" of "after" would become part of the escape.
TEST(DialogueRun, TheWaitWithoutATerminalEndsAtAnEscapeByteOrTheEndOfInput) {
  // Bytes after the channel are read by the wait: ordinary ones are passed over.
  CheckRun({{kLogName, FullLog()}}, {kLogName + "\n0\n3\nabc\x1b"
                                                "after",
                                     kFullRun, Converted(kLogName, FullLog(), 0, 3, 3)});
  CheckRun({{kLogName, FullLog()}},
           {"nothing.txt 0 0 q\x1b", Prompts() + kOpenFailedText, {{kLogName, FullLog()}}});
}

// The counts of value `valueInSample` in the first `logBytes` bytes of PositionLog(), from the
// log's own rule: a count the log has only in part keeps the bytes it has.
std::vector<std::uint16_t> PositionCounts(std::size_t logBytes, int valueInSample) {
  std::vector<std::uint16_t> counts;
  for (int j = 0; j < kLogSamples; ++j) {
    // A sample is 24 values of 2 bytes, so this value has its low byte at 2 x index and its high
    // byte right after it.
    const std::size_t index = static_cast<std::size_t>(j) * 24 + valueInSample;
    const unsigned count = index % 4096;
    // Each byte is judged by itself, and a missing one gives 0. In the 100,000-byte log, channel 7
    // of sample 2,083 is index 49,999: bytes 99,998 and 99,999 are there and give 49,999 % 4096 =
    // 847. Channel 8 would start at byte 100,000 and gives 0.
    counts.push_back(static_cast<std::uint16_t>((2 * index < logBytes ? count & 0xFF : 0) |
                                                (2 * index + 1 < logBytes ? count & 0xFF00 : 0)));
  }
  return counts;
}

TEST(LogRun, LogsOfEverySize) {
  const std::string longLog = FullLog() + std::string(1000, '\x7f');
  // A short log is reported once and still converted to the end, so its files have the full number
  // of samples, with zeros for what was missing.
  const std::string readFailed = Prompts() + kReadErrorText + ProgressLines() + kDoneText;
  struct Case {
    const char* label;
    std::string log;
    std::string output;
  };
  const Case cases[] = {
      {"exact size", FullLog(), kFullRun},
      {"100 samples", FullLog().substr(0, 4800), readFailed},
      {"100,000 bytes", FullLog().substr(0, 100000), readFailed},
      {"one byte short", FullLog().substr(0, kFullLogBytes - 1), readFailed},
      {"empty", "", readFailed},
      {"longer", longLog, kFullRun},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Of sample 2,083, cut by the 100,000-byte log, channel 7 is kept and channel 8 is not.
    for (const int channel : {0, 7, 8}) {
      const std::size_t logBytes = std::min(c.log.size(), kFullLogBytes);
      CheckRun({{kLogName, c.log}},
               {kLogName + "\n0\n" + std::to_string(channel) + "\n", c.output,
                ConvertedFiles(kLogName, c.log, "module0_ch" + std::to_string(channel),
                               PositionCounts(logBytes, channel))});
    }
  }
}

// The answers are module 1, channel 4 throughout, so the value stays 12 + 4 = 16 while the number
// in the file names follows the log's name: 0 without one, 12 for "vemo123", whose third digit is
// not taken, and 65,536 - 5 = 65,531 for "-5".
TEST(LogRun, TheModuleNumberComesFromTheName) {
  struct Case {
    std::string name;
    int id;
  };
  const Case cases[] = {
      {"data.bin", 0},
      {"vemo7_20140302103951.txt", 7},
      {"vemo123_20140302103951.txt", 12},
      {"vemo-5_20140302103951.txt", 65531},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckRun({{c.name, FullLog()}},
             {c.name + "\n1\n4\n", kFullRun, Converted(c.name, FullLog(), c.id, 4, 16)});
  }
}

}  // namespace
