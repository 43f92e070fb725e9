// Runs of the commands as a daily job makes them: a folder's files that are no logs left out by
// --include and --exclude.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "log_fixture.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

ProgramResult Tezconv(const fs::path& directory, std::vector<std::string> arguments) {
  ProgramOptions options;
  options.arguments = std::move(arguments);
  return RunProgram(directory, options);
}

// A folder as a device leaves it: two logs, an index and a log begun but empty, all named vemo*,
// and a log under another name.
const std::map<std::string, std::string>& DailyFolder() {
  static const std::map<std::string, std::string> files = {
      {"logs/vemo00_20140302103951.txt", ConstantLog(1)},
      {"logs/vemo01_20140302104951.txt", ConstantLog(2)},
      {"logs/vemo_index.txt", "vemo00_20140302103951.txt\nvemo01_20140302104951.txt\n"},
      {"logs/vemo02_20140302105951.txt", ""},
      {"logs/copy_03.dat", ConstantLog(3)},
  };
  return files;
}

TEST(IncludeExclude, ADirectorysEntriesByTheFirstPatternThatMatches) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;  // after "convert -q -o out"
    int exitCode;
    std::set<std::string> outputs;  // in out/
  };
  const std::string csv0 = "out/vemo00_20140302103951.csv";
  const std::string csv1 = "out/vemo01_20140302104951.csv";
  const Case cases[] = {
      {"no patterns: the index and the empty log fail", {"logs"}, 1, {csv0, csv1}},
      {"both left out",
       {"--exclude", "vemo_index.txt", "--exclude", "vemo02_*", "logs"},
       0,
       {csv0, csv1}},
      {"a set and a range",
       {"--exclude=vemo[!0-9]*", "--exclude", "vemo0[2-9]*", "logs"},
       0,
       {csv0, csv1}},
      {"only those included, the rest excluded",
       {"--include", "vemo00_*", "--exclude", "*", "logs"},
       0,
       {csv0}},
      {"the order decides: all excluded first",
       {"--exclude", "*", "--include", "vemo00_*", "logs"},
       0,
       {}},
      {"an include takes a name without vemo",
       {"--include", "*.dat", "--exclude", "vemo_index.txt", "--exclude", "vemo02*", "logs"},
       0,
       {csv0, csv1, "out/copy_03.csv"}},
      {"a log named directly is taken, excluded or not",
       {"--exclude", "*", "logs/vemo01_20140302104951.txt", "logs"},
       0,
       {csv1}},
      {"a pattern with a slash matches no name", {"--exclude", "logs/*", "logs"}, 1, {csv0, csv1}},
      {"--include needs a pattern", {"logs", "--include"}, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchDirectory dir;
    for (const auto& [name, bytes] : DailyFolder()) {
      Put(dir.path / name, bytes);
    }
    std::vector<std::string> arguments = {"convert", "-q", "-o", "out"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult run = Tezconv(dir.path, arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    std::set<std::string> made = NamesIn(dir.path);
    for (const auto& [name, bytes] : DailyFolder()) {
      made.erase(name);
    }
    EXPECT_EQ(made, c.outputs);
  }
}

TEST(IncludeExclude, InfoAndPlotAndListsToo) {
  const ScratchDirectory dir;
  for (const auto& [name, bytes] : DailyFolder()) {
    Put(dir.path / name, bytes);
  }
  // A log in --files-from is taken whatever the patterns.
  Put(dir.path / "list", "logs/vemo02_20140302105951.txt\n");
  const std::vector<std::string> leaveOut = {"--exclude", "vemo_index.txt", "--exclude", "vemo02*"};
  for (const std::string command : {"info", "plot"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> arguments = {command, "-q", "logs"};
    EXPECT_EQ(Tezconv(dir.path, arguments).exitCode, 1);
    arguments.insert(arguments.end(), leaveOut.begin(), leaveOut.end());
    const ProgramResult run = Tezconv(dir.path, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    arguments.insert(arguments.end(), {"--files-from", "list"});
    const ProgramResult listed = Tezconv(dir.path, arguments);
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_NE(listed.errors.find("logs/vemo02_20140302105951.txt"), std::string::npos) << listed.errors;
  }
  const ProgramResult info =
      Tezconv(dir.path, {"info", "--json", "--include", "vemo01*", "--exclude", "*", "logs"});
  EXPECT_EQ(info.exitCode, 0);
  EXPECT_EQ(Lines(info.output).size(), 1U);
  EXPECT_NE(info.output.find("vemo01_20140302104951.txt"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path / "vemo00_20140302103951.svg"));
}

}  // namespace
