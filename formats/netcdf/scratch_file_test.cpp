/*
 * Checks a scratch file's whole life in a directory of the test's own, and the reason given when
 * it cannot be made. Each test points TMPDIR elsewhere only around OpenScratchFile. The first then
 * writes through the path and reads through the handle, which shows that both name the same file.
 */
#include "formats/netcdf/scratch_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/program_run.h"

namespace {

TEST(ScratchFile, TakesWhatIsWrittenByItsPathAndLeavesNothing) {
  const ScratchDirectory scratch;
  const char* before = std::getenv("TMPDIR");
  // A copy, since setenv may overwrite the string that getenv gave.
  const std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", scratch.path.c_str(), 1);
  ScratchFile file;
  std::string reason;
  const bool opened = OpenScratchFile(file, reason);
  // Put back before the first check: a failed ASSERT leaves the test at once, and the variable
  // belongs to the whole process.
  before != nullptr ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
  ASSERT_TRUE(opened) << reason;
  EXPECT_EQ(std::filesystem::path(file.path).parent_path(), scratch.path);

  std::string bytes(10007, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The pattern repeats every 256 bytes, which does not divide the buffer's 1000, so swapped or
    // repeated pieces would show.
    bytes[i] = static_cast<char>(i * 7);
  }
  {
    // As a library writes it: by the path, truncating.
    std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string buffer(1000, '\0');
  std::string back;
  std::size_t pieces = 0;
  ASSERT_TRUE(ReadScratchFile(
      file, buffer,
      [&](std::string_view piece, std::string&) {
        back += piece;
        ++pieces;
        return true;
      },
      reason))
      << reason;
  EXPECT_EQ(back, bytes);
  // Ten full buffers of 1000 bytes and a last piece of 7.
  EXPECT_EQ(pieces, 11U);

  // A refusal of the taker ends the reading with its reason.
  EXPECT_FALSE(ReadScratchFile(
      file, buffer,
      [](std::string_view, std::string& why) {
        why = "the disk is full";
        return false;
      },
      reason));
  EXPECT_EQ(reason, "the disk is full");

  RemoveScratchFile(file);
  EXPECT_EQ(file.handle, -1);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path));
}

TEST(ScratchFile, TellsWhyItCannotBeMade) {
  const char* before = std::getenv("TMPDIR");
  const std::string saved = before != nullptr ? before : "";
  setenv("TMPDIR", "/nonexistent-tezconv-directory", 1);
  ScratchFile file;
  std::string reason;
  const bool opened = OpenScratchFile(file, reason);
  before != nullptr ? setenv("TMPDIR", saved.c_str(), 1) : unsetenv("TMPDIR");
  EXPECT_FALSE(opened);
  EXPECT_EQ(reason,
            "cannot make a scratch file in /nonexistent-tezconv-directory: No such file or "
            "directory");
}

}  // namespace
