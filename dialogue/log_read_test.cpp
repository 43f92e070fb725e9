#include "dialogue/log_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/log_layout.h"
#include "tests/support/scratch_directory.h"

namespace {

// Reads a file of `fileBytes` bytes (byte i holding i mod 251) into a log buffer of 0xEE bytes.
struct Outcome {
  LogRead read;
  std::vector<std::uint8_t> buffer;
};

Outcome ReadFileOf(std::size_t fileBytes) {
  const ScratchDirectory dir;
  const std::filesystem::path path = dir.path / "log";
  std::string bytes(fileBytes, '\0');
  for (std::size_t i = 0; i < fileBytes; ++i) {
    bytes[i] = static_cast<char>(i % 251);
  }
  std::ofstream(path, std::ios::binary) << bytes;
  Outcome outcome{{}, std::vector<std::uint8_t>(kLogBytes, 0xEE)};
  TezFileHandle log = TezFile_Open(path.native().c_str(), 0, 0);
  EXPECT_NE(log, nullptr);
  outcome.read = ReadLogBlocks(log, outcome.buffer);
  EXPECT_EQ(TezFile_Close(log), 0);
  return outcome;
}

TEST(ReadLogBlocks, ReadsUpToTheFirstShortBlockAndLeavesTheRest) {
  struct Case {
    std::size_t fileBytes;
    std::uint32_t read;
    bool whole;
  };
  const Case cases[] = {
      {kLogBytes, kLogBytes, true},
      {kLogBytes + 5000, kLogBytes, true},  // the rest is not read
      {100000, 100000, false},              // block 1 comes back with 42,400 bytes
      {kLogBlockBytes, kLogBlockBytes, false},
      {0, 0, false},
  };
  for (const Case& c : cases) {
    const Outcome outcome = ReadFileOf(c.fileBytes);
    EXPECT_EQ(outcome.read.bytes, c.read) << c.fileBytes;
    EXPECT_EQ(outcome.read.whole, c.whole) << c.fileBytes;
    for (std::size_t i = 0; i < kLogBytes; ++i) {
      const std::uint8_t expected = i < c.read ? static_cast<std::uint8_t>(i % 251) : 0xEE;
      ASSERT_EQ(outcome.buffer[i], expected) << c.fileBytes << " at " << i;
    }
  }
}

TEST(ReadLogBlocks, ANullLogReadsNothing) {
  std::vector<std::uint8_t> buffer(100, 7);
  const LogRead read = ReadLogBlocks(nullptr, buffer);
  EXPECT_EQ(read.bytes, 0U);
  EXPECT_FALSE(read.whole);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(100, 7));
}

}  // namespace
