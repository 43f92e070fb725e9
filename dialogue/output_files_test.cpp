#include "dialogue/output_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scratch_directory.h"
#include "tests/support/tez_name.h"

namespace {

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
