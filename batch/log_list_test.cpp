#include "batch/log_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

struct TempTree {
  void Put(const std::string& name, const std::string& bytes = "x") const {
    // The parent directories come first, as a stream creates none. The unnamed stream closes at
    // the end of its statement, so the bytes are written when Put returns.
    fs::create_directories((root / name).parent_path());
    std::ofstream(root / name, std::ios::binary) << bytes;
  }
  std::string operator/(const std::string& name) const { return (root / name).string(); }
  ScratchDirectory scratch;
  // Refers into this object's own `scratch`; a copied tree would still refer to the first one's
  // path.
  const fs::path& root = scratch.path;
};

std::vector<std::string> Listed(const LogOptions& options, const TempTree& tree,
                                std::size_t& failures) {
  // A new reporter for each call, so `failures` counts that call alone.
  Reporter reporter;
  std::vector<std::string> paths;
  for (const LogEntry& entry : ListLogs(options, reporter)) {
    // Worked out from the text alone, without following links, so a symbolic link shows under its
    // own name.
    paths.push_back(fs::path(entry.path).lexically_relative(tree.root).string());
  }
  failures = reporter.failures;
  return paths;
}

TEST(ListLogs, ADirectoryStandsForItsVemoFilesInNameOrder) {
  TempTree tree;
  // Outputs made beside the logs earlier (.csv, .nc, .parquet, .svg), an index, copies and names
  // a device does not give are no logs.
  for (const char* name :
       {"logs/vemo02_b.txt", "logs/vemo01_a.txt", "logs/vemo10.dat", "logs/other.txt",
        "logs/Vemo03.txt", "logs/sub/vemo04.txt", "logs/vemo01_a.csv", "logs/vemo02_b.svg",
        "logs/vemo01_a.parquet", "logs/vemo02_b.nc", "logs/vemo08.csv.txt", "logs/vemo_index.txt",
        "logs/vemo01_a.txt.bak", "logs/vemo01_a.txt.part", "logs/vemo3_a.txt", "logs/vemo0x.txt",
        "logs/vemo11.TXT", "logs/vemo12"}) {
    tree.Put(name);
  }
  fs::create_directories(tree.root / "logs/vemo05_dir");
  ASSERT_EQ(mkfifo((tree / "logs/vemo06_fifo").c_str(), 0600), 0);
  fs::create_symlink("vemo01_a.txt", tree.root / "logs/vemo07_link.txt");
  fs::create_hard_link(tree.root / "logs/vemo02_b.txt", tree.root / "logs/vemo09_hard.txt");
  LogOptions options;
  // Named twice, the directory's files are listed once; an output named as a log is taken.
  options.logs = {tree / "logs", tree / "logs/", tree / "logs/vemo01_a.csv"};
  std::size_t failures = 0;
  // A link under a name of its own is a log of its own: its outputs are named after it.
  EXPECT_EQ(Listed(options, tree, failures),
            (std::vector<std::string>{"logs/vemo01_a.txt", "logs/vemo02_b.txt",
                                      "logs/vemo07_link.txt", "logs/vemo08.csv.txt",
                                      "logs/vemo09_hard.txt", "logs/vemo01_a.csv"}));
  EXPECT_EQ(failures, 0U);
}

TEST(ListLogs, ArgumentsThenTheListOnceEach) {
  TempTree tree;
  tree.Put("a.txt");
  tree.Put("b.txt");
  tree.Put("d/vemo01.txt");
  tree.Put("list", tree / "b.txt" + "\r\n\n" + tree / "./a.txt" + "\n" + tree / "missing" + "\n" +
                       tree / "missing" + "\n" + tree / "d" + "\n" + std::string("zero\0byte", 9) +
                       "\n");
  LogOptions options;
  options.logs = {tree / "a.txt", tree / "a.txt"};
  options.filesFrom = tree / "list";
  options.filesFromGiven = true;
  std::size_t failures = 0;
  EXPECT_EQ(Listed(options, tree, failures),
            (std::vector<std::string>{"a.txt", "b.txt", "missing", "d/vemo01.txt"}));
  EXPECT_EQ(failures, 1U);  // the line with a zero byte

  options.filesFrom = tree / "no list";
  EXPECT_EQ(Listed(options, tree, failures), (std::vector<std::string>{"a.txt"}));
  EXPECT_EQ(failures, 1U);
}

TEST(RemoveOutputClashes, TheLaterOfTwoLogsOfOneNameFails) {
  std::vector<LogEntry> logs(5);
  const char* paths[] = {"x/vemo1.txt", "y/vemo1.txt", "x/vemo2.txt", "z/vemo1.txt", "bad"};
  for (std::size_t i = 0; i < logs.size(); ++i) {
    logs[i].path = paths[i];
  }
  Reporter reporter;
  // Entries 1 and 3 clash with entry 0, so entry 2 moves to place 1 and "bad", whose empty key
  // clashes with nothing, moves to place 2.
  const std::vector<RemovedLog> removed = RemoveOutputClashes(
      logs, [](const LogEntry& entry) { return entry.path == "bad" ? "" : LogName(entry.path); },
      reporter);
  ASSERT_EQ(logs.size(), 3U);
  EXPECT_EQ(logs[0].path, "x/vemo1.txt");
  EXPECT_EQ(logs[1].path, "x/vemo2.txt");
  EXPECT_EQ(logs[2].path, "bad");
  EXPECT_EQ(reporter.failures, 2U);
  // The removed ones at their places in the list given, each with the reason reported.
  ASSERT_EQ(removed.size(), 2U);
  EXPECT_EQ(removed[0].place, 1U);
  EXPECT_EQ(removed[0].entry.path, "y/vemo1.txt");
  EXPECT_EQ(removed[1].place, 3U);
  EXPECT_EQ(removed[1].entry.path, "z/vemo1.txt");
  EXPECT_EQ(removed[1].reason,
            "its outputs would replace those of x/vemo1.txt, a log of the same name");
}

}  // namespace
