#include "dialogue/output_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scratch_directory.h"
#include "tests/support/tez_name.h"

namespace {

TEST(OutputFileName, PrefixInPlainDecimalThenTheNameAsTyped) {
  struct Case {
    const char* kind;
    std::uint16_t id;
    std::uint16_t channel;
    const char* log;
    const char* name;
  };
  const Case cases[] = {
      {"eng", 0, 3, "vemo00_20140302103951.txt", "module0_ch3_eng_vemo00_20140302103951.txt"},
      {"raw", 0, 3, "vemo00_20140302103951.txt", "module0_ch3_raw_vemo00_20140302103951.txt"},
      {"eng", 12, 11, "vemo123_x.txt", "module12_ch11_eng_vemo123_x.txt"},
      {"raw", 65531, 0, "vemo-5_x.txt", "module65531_ch0_raw_vemo-5_x.txt"},
      {"eng", 0, 3, "dir/log.bin", "module0_ch3_eng_dir/log.bin"},
      {"eng", 7, 10, "", "module7_ch10_eng_"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputFileName(c.kind, c.id, c.channel, TezName(c.log)), TezName(c.name));
  }
}

TEST(WriteTextFile, WritesTheWholeBufferInBlocksAndReplacesAnOldFile) {
  const ScratchDirectory dir;
  const std::filesystem::path path = dir.path / "module0_ch0_eng_x";
  std::ofstream(path, std::ios::binary) << std::string(100, 'o');
  const std::string text = std::string("ab\0cd\0", 6) + std::string(24, '\0');
  ASSERT_EQ(WriteTextFile(path.native(), text.data(), 30, 10), TextFileWrite::kWhole);
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
}

TEST(WriteTextFile, AFileThatCannotBeCreatedIsReportedByTheResult) {
  const TezString name = TezName("no_such_directory_here/module0_ch0_eng_x");
  EXPECT_EQ(WriteTextFile(name, "abc", 3, 3), TextFileWrite::kNotCreated);
}

TEST(WriteTextFile, DataTheDeviceRefusesIsReportedByTheResultAlone) {
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  ::testing::internal::CaptureStdout();
  const std::string text(300, 'x');
  const TextFileWrite written = WriteTextFile(TezName("/dev/full"), text.data(), 300, 100);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(written, TextFileWrite::kShort);
}

}  // namespace
