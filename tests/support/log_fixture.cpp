/*
 * Builds input logs from a count function and, separately, the files and console text expected
 * from converting them. CountsOf picks one value's counts out of a log, the Expected functions
 * turn those into texts, and LayOut places the texts in fixed-width slots. ConvertedFiles joins
 * the results into a directory listing that a test can compare.
 */
#include "tests/support/log_fixture.h"

#include <cstdio>

#include "tests/support/exact_text.h"

std::string MakeLog(int samples, const std::function<std::uint16_t(int, int)>& count) {
  std::string log;
  log.reserve(static_cast<std::size_t>(samples) * 48);
  for (int j = 0; j < samples; ++j) {
    for (int v = 0; v < 24; ++v) {
      const std::uint16_t c = count(j, v);
      log += static_cast<char>(c & 0xFF);
      log += static_cast<char>(c >> 8);
    }
  }
  return log;
}

std::string PositionLog() {
  // Wraps within a sample: sample 170, value 16 gives 4,096, stored as 0.
  return MakeLog(kLogSamples,
                 [](int j, int v) { return static_cast<std::uint16_t>((j * 24 + v) % 4096); });
}

std::string ConstantLog(std::uint16_t count, int samples) {
  return MakeLog(samples, [count](int, int) { return count; });
}

const std::string& FullRangeLog() {
  static const std::string log = MakeLog(kLogSamples, [](int j, int v) {
    // Unsigned arithmetic, so overflow wraps by definition; the cast keeps bits 7 to 22 of the
    // sum.
    return static_cast<std::uint16_t>((j * 2654435761U + static_cast<unsigned>(v) * 40503U) >> 7);
  });
  return log;
}

std::vector<std::uint16_t> CountsOf(const std::string& log, int valueInSample) {
  std::vector<std::uint16_t> counts;
  for (int j = 0; j < kLogSamples; ++j) {
    // Sample 2, value 5 starts at byte 2 x 48 + 5 x 2 = 106.
    const std::size_t at =
        static_cast<std::size_t>(j) * 48 + static_cast<std::size_t>(valueInSample) * 2;
    // The cast keeps bytes from 0x80 up from turning negative as a char.
    const unsigned low = at < log.size() ? static_cast<unsigned char>(log[at]) : 0;
    const unsigned high = at + 1 < log.size() ? static_cast<unsigned char>(log[at + 1]) : 0;
    counts.push_back(static_cast<std::uint16_t>(low | high << 8));
  }
  return counts;
}

namespace {

// Lays each text at the start of its slot, followed by a zero byte, later texts over earlier.
std::string LayOut(const std::vector<std::string>& texts, std::size_t slot, std::size_t size) {
  std::string file(size, '\0');
  for (std::size_t n = 0; n < texts.size(); ++n) {
    const std::string text = texts[n] + '\0';
    // A text longer than its slot loses its tail to the next: in 5-byte slots "65535" keeps its
    // digits, but its newline and zero byte are overwritten.
    file.replace(slot * n, text.size(), text);
  }
  return file;
}

}  // namespace

std::string ExpectedEngFile(const std::vector<std::uint16_t>& counts) {
  std::vector<std::string> texts;
  texts.reserve(counts.size());
  for (const std::uint16_t count : counts) {
    texts.push_back(ExactTwoDecimals(EngineeringValue(count)) + "\n");
  }
  // 60,000 counts fill only the first 420,000 bytes; the rest stays zero.
  return LayOut(texts, 7, 10080000);
}

std::string ExpectedRawFile(const std::vector<std::uint16_t>& counts) {
  std::vector<std::string> texts;
  texts.reserve(counts.size());
  for (const std::uint16_t count : counts) {
    std::string digits = std::to_string(count);
    // Right-aligned to four characters, so 7 gets three spaces. The test on the size keeps the
    // unsigned subtraction from wrapping for five digits.
    texts.push_back(std::string(digits.size() < 4 ? 4 - digits.size() : 0, ' ') + digits + "\n");
  }
  return LayOut(texts, 5, 7200000);
}

std::map<std::string, std::string> ConvertedFiles(const std::string& logName,
                                                  const std::string& log, const std::string& prefix,
                                                  const std::vector<std::uint16_t>& counts) {
  return {{logName, log},
          {prefix + "_eng_" + logName, ExpectedEngFile(counts)},
          {prefix + "_raw_" + logName, ExpectedRawFile(counts)}};
}

std::string Prompts() {
  return "input file name (ex:vemo00_20140302103951.txt): \n"
         "select the module ( 0:id, 1:id+1): \n"
         "specify the channel number (0~11): \n";
}

std::string FullRunOutput() {
  return Prompts() + ProgressLines() + kDoneText;
}

std::string ProgressLines() {
  std::string lines;
  for (int j = 0; j < kLogSamples; ++j) {
    lines += "convert " + std::to_string(j) + " th sample.........\n";
  }
  return lines;
}
