#include "file_access/file_access.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

class FileAccessTest : public ::testing::Test {
 protected:
  fs::path Path(const char* name) const { return scratch_.path / name; }

  void Put(const char* name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Get(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  TezFileHandle Open(const char* name, int textMode, int create) const {
    return TezFile_Open(Path(name).c_str(), textMode, create);
  }

  ScratchDirectory scratch_;
};

TEST_F(FileAccessTest, ReadsAtOffsetsAndStopsAtTheEnd) {
  Put("log", "0123456789");
  TezFileHandle file = Open("log", 0, 0);
  ASSERT_NE(file, nullptr);
  struct Case {
    std::int32_t offset;
    std::uint32_t size;
    const char* bytes;
  };
  const Case cases[] = {
      {0, 4, "0123"},  // from the start
      {6, 4, "6789"},  // up to the last byte
      {8, 4, "89"},    // straddles the end
      {10, 4, ""},     // at the end
      {50, 4, ""},     // past the end
      {2, 3, "234"},   // back again
      {-1, 2, "56"},   // current position
      {-2, 4, ""},     // refused
  };
  for (const Case& c : cases) {
    char buffer[8] = {};
    const std::uint32_t got = TezFile_ReadBinary(file, c.offset, buffer, c.size);
    EXPECT_EQ(std::string(buffer, got), c.bytes) << "offset " << c.offset;
  }
  EXPECT_EQ(TezFile_Close(file), 0);
}

TEST_F(FileAccessTest, WritesAtOffsetsAndAppendsWithMinusOne) {
  Put("out", "abcdef");
  TezFileHandle file = Open("out", 0, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(TezFile_WriteString(file, 1, "XY", 2), 2U);
  EXPECT_EQ(TezFile_WriteString(file, 0, "Q", 1), 1U);  // the current position is now 1
  EXPECT_EQ(TezFile_WriteString(file, -1, "END", 3), 3U);
  EXPECT_EQ(TezFile_WriteString(file, -2, "NO", 2), 0U);
  // An empty block past the end writes nothing: the file keeps its length (checked below).
  EXPECT_EQ(TezFile_WriteString(file, 20, "", 0), 0U);
  char back[4] = {};
  EXPECT_EQ(TezFile_ReadBinary(file, 6, back, 3), 3U);  // a write followed by a read
  EXPECT_EQ(std::string(back, 3), "END");
  EXPECT_EQ(TezFile_Close(file), 0);
  EXPECT_EQ(Get("out"), "QXYdefEND");
}

TEST_F(FileAccessTest, WriteAtOffsetPastTheEndLeavesZeroBytesBetween) {
  TezFileHandle file = Open("gap", 0, 1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(TezFile_WriteString(file, 3, "z", 1), 1U);
  EXPECT_EQ(TezFile_Close(file), 0);
  EXPECT_EQ(Get("gap"), std::string("\0\0\0z", 4));
}

TEST_F(FileAccessTest, ModesChosenByTheFlags) {
  // Only 1 sets a flag: 2 and -1 count as clear.
  EXPECT_EQ(Open("missing", 0, 0), nullptr);
  EXPECT_EQ(Open("missing", 2, -1), nullptr);
  EXPECT_FALSE(fs::exists(Path("missing")));

  Put("existing", "old contents");
  TezFileHandle emptied = Open("existing", 0, 1);
  ASSERT_NE(emptied, nullptr);
  EXPECT_EQ(TezFile_Close(emptied), 0);
  EXPECT_EQ(Get("existing"), "");

  TezFileHandle created = Open("new", 2, 1);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(TezFile_WriteString(created, 0, "bin", 3), 3U);
  EXPECT_EQ(TezFile_Close(created), 0);
  EXPECT_EQ(Get("new"), "bin");

  Put("appended", "one\n");
  TezFileHandle appended = Open("appended", 1, 0);
  ASSERT_NE(appended, nullptr);
  EXPECT_EQ(TezFile_WriteString(appended, 0, "two\n", 4), 4U);  // "a+" always appends
  char first[4] = {};
  EXPECT_EQ(TezFile_ReadBinary(appended, 0, first, 4), 4U);
  EXPECT_EQ(std::string(first, 4), "one\n");
  EXPECT_EQ(TezFile_Close(appended), 0);
  EXPECT_EQ(Get("appended"), "one\ntwo\n");

  TezFileHandle appendMade = Open("made_by_append", 1, 0);
  ASSERT_NE(appendMade, nullptr);
  EXPECT_EQ(TezFile_Close(appendMade), 0);
  EXPECT_TRUE(fs::exists(Path("made_by_append")));

  Put("text", "old");
  TezFileHandle text = Open("text", 1, 1);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(TezFile_Close(text), 0);
  EXPECT_EQ(Get("text"), "");
}

TEST_F(FileAccessTest, ReadWriteOpenRefusesADirectoryAndAReadOnlyFile) {
  fs::create_directory(Path("dir"));
  EXPECT_EQ(Open("dir", 0, 0), nullptr);
  // Root may write anything; only an ordinary user is refused.
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root, which may write read-only files";
  }
  Put("readonly", "x");
  fs::permissions(Path("readonly"), fs::perms::owner_read);
  EXPECT_EQ(Open("readonly", 0, 0), nullptr);
}

TEST(FileAccess, NullHandleFailsSoftly) {
  char buffer[4] = {};
  EXPECT_EQ(TezFile_ReadBinary(nullptr, 0, buffer, 4), 0U);
  EXPECT_EQ(TezFile_WriteString(nullptr, 0, buffer, 4), 0U);
  EXPECT_EQ(TezFile_Close(nullptr), -1);
}

TEST(FileAccess, DataThatCannotReachTheDiskIsReported) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  // No block may report success for bytes the device refused.
  TezFileHandle file = TezFile_Open("/dev/full", 0, 0);
  ASSERT_NE(file, nullptr);
  EXPECT_LT(TezFile_WriteString(file, 0, "block", 5), 5U);
  EXPECT_LT(TezFile_WriteString(file, -1, "last", 4), 4U);
  TezFile_Close(file);
}

}  // namespace
