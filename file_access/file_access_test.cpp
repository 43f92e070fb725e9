#include "file_access/file_access.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// gtest builds a new fixture object for each test, so scratch_ is constructed anew for each one
// and file names can repeat between tests.
class FileAccessTest : public ::testing::Test {
 protected:
  fs::path Path(const char* name) const { return scratch_.path / name; }

  // The temporary stream is destroyed at the end of the statement, which flushes and closes it, so
  // the bytes are in the file before a test opens it.
  void Put(const char* name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  // A missing file also reads as an empty string, so a test that needs the file to exist must
  // check that separately.
  std::string Get(const char* name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The temporary path lives until the full expression ends, which keeps c_str() valid during the
  // call.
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
  // The cases run in order on one handle. The -1 case gives "56" because the case before it read
  // three bytes from offset 2 and left the position at 5. Seeking to 50 succeeds, and the read
  // there finds nothing.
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
    // The buffer is cut at the returned count, so a wrong count fails just as wrong bytes do.
    EXPECT_EQ(std::string(buffer, got), c.bytes) << "offset " << c.offset;
  }
  EXPECT_EQ(TezFile_Close(file), 0);
}

TEST_F(FileAccessTest, WritesAtOffsetsAndAppendsWithMinusOne) {
  Put("out", "abcdef");
  TezFileHandle file = Open("out", 0, 0);
  ASSERT_NE(file, nullptr);
  // The contents go from "abcdef" to "aXYdef", then "QXYdef", then "QXYdefEND": an offset
  // overwrites in place, while -1 goes to the end wherever the last write stopped.
  EXPECT_EQ(TezFile_WriteString(file, 1, "XY", 2), 2U);
  EXPECT_EQ(TezFile_WriteString(file, 0, "Q", 1), 1U);  // the current position is now 1
  EXPECT_EQ(TezFile_WriteString(file, -1, "END", 3), 3U);
  EXPECT_EQ(TezFile_WriteString(file, -2, "NO", 2), 0U);
  // An empty block past the end writes nothing: the file keeps its length (checked below).
  EXPECT_EQ(TezFile_WriteString(file, 20, "", 0), 0U);
  char back[4] = {};
  // C requires a seek or flush between writing and reading on an update stream; the seek inside
  // TezFile_ReadBinary provides it. Offset 6 is where "END" was appended.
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
  // The length is given because the literal starts with zero bytes and would otherwise make an
  // empty string.
  EXPECT_EQ(Get("gap"), std::string("\0\0\0z", 4));
}

TEST_F(FileAccessTest, ModesChosenByTheFlags) {
  // Only 1 sets a flag: 2 and -1 count as clear.
  struct Case {
    const char* label;
    const char* before;  // the file's bytes, null for no file
    int textMode;
    int create;
    bool opens;
    const char* written;  // written at offset 0 once open
    const char* after;    // the file's bytes after the close, null for no file
  };
  const Case cases[] = {
      {"r+b on no file", nullptr, 0, 0, false, "", nullptr},
      {"r+b on no file, flags not 1", nullptr, 2, -1, false, "", nullptr},
      {"r+b writes in place", "old", 0, 0, true, "N", "Nld"},
      {"r+b, flags not 1", "old", 2, -1, true, "N", "Nld"},
      {"w+b empties", "old contents", 0, 1, true, "", ""},
      {"w+b creates", nullptr, 2, 1, true, "bin", "bin"},
      {"a+t always appends", "one\n", 1, 0, true, "two\n", "one\ntwo\n"},
      {"a+t creates", nullptr, 1, 0, true, "", ""},
      {"w+t empties", "old", 1, 1, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(Path("file"));
    if (c.before != nullptr) {
      Put("file", c.before);
    }
    TezFileHandle file = Open("file", c.textMode, c.create);
    ASSERT_EQ(file != nullptr, c.opens);
    if (file != nullptr) {
      const std::string written = c.written;
      EXPECT_EQ(
          TezFile_WriteString(file, 0, written.data(), static_cast<std::uint32_t>(written.size())),
          written.size());
      // The handle reads what the file holds, from its start whatever the mode.
      char first[4] = {};
      const std::string after = c.after;
      EXPECT_EQ(std::string(first, TezFile_ReadBinary(file, 0, first, 4)), after.substr(0, 4));
      EXPECT_EQ(TezFile_Close(file), 0);
    }
    EXPECT_EQ(fs::exists(Path("file")), c.after != nullptr);
    if (c.after != nullptr) {
      EXPECT_EQ(Get("file"), c.after);
    }
  }
}

constexpr int kCannotBecomeNobody = 100;

// Whether `r+b` opens each of `paths` as an ordinary user: this one, or nobody in a child for root,
// who may write anything. Bit i set for paths[i]; kCannotBecomeNobody when root cannot drop.
int OpenedAsAnOrdinaryUser(const std::vector<fs::path>& paths) {
  const auto openEach = [&paths] {
    int opened = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      TezFileHandle file = TezFile_Open(paths[i].c_str(), 0, 0);
      if (file != nullptr) {
        opened |= 1 << i;
        TezFile_Close(file);
      }
    }
    return opened;
  };
  if (geteuid() != 0) {
    return openEach();
  }
  const passwd* nobody = getpwnam("nobody");
  const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
  const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
      _exit(kCannotBecomeNobody);
    }
    _exit(openEach());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    return kCannotBecomeNobody;
  }
  return WEXITSTATUS(status);
}

TEST_F(FileAccessTest, ReadWriteOpenRefusesADirectoryAndAReadOnlyFile) {
  fs::create_directory(Path("dir"));
  EXPECT_EQ(Open("dir", 0, 0), nullptr);
  // Readable by all, writable by none; beside it one that all may write, which shows that the
  // user reaches the folder.
  Put("readonly", "x");
  fs::permissions(Path("readonly"),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Put("writable", "x");
  fs::permissions(Path("writable"), fs::perms::all);
  const int opened = OpenedAsAnOrdinaryUser({Path("readonly"), Path("writable")});
  if (opened == kCannotBecomeNobody) {
    GTEST_SKIP() << "running as root and cannot become nobody: permissions do not apply";
  }
  EXPECT_EQ(opened, 2) << "1: the read-only file opened, 2: the writable one";
}

TEST(FileAccess, NullHandleFailsSoftly) {
  char buffer[4] = {};
  EXPECT_EQ(TezFile_ReadBinary(nullptr, 0, buffer, 4), 0U);
  EXPECT_EQ(TezFile_WriteString(nullptr, 0, buffer, 4), 0U);
  EXPECT_EQ(TezFile_Close(nullptr), -1);
}

TEST(FileAccess, DataThatCannotReachTheDiskIsReported) {
  // Writes to /dev/full fail with "no space" on systems that have this device.
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  // No block may report success for bytes the device refused.
  TezFileHandle file = TezFile_Open("/dev/full", 0, 0);
  ASSERT_NE(file, nullptr);
  // Only a count below the size is required, since that is how a caller recognises a failed write.
  EXPECT_LT(TezFile_WriteString(file, 0, "block", 5), 5U);
  EXPECT_LT(TezFile_WriteString(file, -1, "last", 4), 4U);
  TezFile_Close(file);
}

}  // namespace
