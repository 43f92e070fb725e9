// Runs of the commands as a daily job makes them: a folder's files that are no logs left out by
// --include and --exclude, what is out of date converted again by --update, compressed CSV
// files read back by the tools and libraries users read them with.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"

namespace {

// The texts one after the other, in one string.
std::string Joined(std::initializer_list<std::string_view> parts) {
  // The parts are views into the caller's strings and literals, so they may be mixed freely in one
  // call. They are read only during the call, and the result is a copy that owns its text.
  std::string text;
  for (const std::string_view part : parts) {
    text += part;
  }
  return text;
}

namespace fs = std::filesystem;

// The arguments are taken by value and moved on, so a caller can keep its own vector, append to it
// and run again, as several tests below do. The other options keep their defaults.
ProgramResult Tezconv(const fs::path& directory, std::vector<std::string> arguments) {
  ProgramOptions options;
  options.arguments = std::move(arguments);
  return RunProgram(directory, options);
}

// A folder as a device leaves it: two logs, an index and a log begun but empty, all named vemo*,
// and a log under another name.
const std::map<std::string, std::string>& DailyFolder() {
  // Built on the first call and shared by the tests after it, so the log bytes are generated once.
  // The keys are paths relative to the scratch directory, which lets the same map both fill the
  // folder and later tell inputs from outputs.
  static const std::map<std::string, std::string> files = {
      {"logs/vemo00_20140302103951.txt", ConstantLog(1)},
      {"logs/vemo01_20140302104951.txt", ConstantLog(2)},
      {"logs/vemo_index.txt", "vemo00_20140302103951.txt\nvemo01_20140302104951.txt\n"},
      {"logs/vemo02_20140302105951.txt", ""},
      {"logs/copy_03.dat", ConstantLog(3)},
  };
  return files;
}

// Each case runs convert in a fresh folder and checks the exit code together with the exact set of
// files made. A pattern that lets too much through shows as an extra output or as a failing log,
// one that takes too much as a missing output.
TEST(IncludeExclude, ADirectorysEntriesByTheFirstPatternThatMatches) {
  struct Case {
    const char* label;
    std::vector<std::string> arguments;  // after "convert -q -o out"
    // 0 when no log taken failed, even if the patterns left none to convert; 1 when a log failed
    // though others were converted; 2 for a wrong command line, where nothing is written.
    int exitCode;
    std::set<std::string> outputs;  // in out/
  };
  const std::string csv0 = "out/vemo00_20140302103951.csv";
  const std::string csv1 = "out/vemo01_20140302104951.csv";
  // Patterns are tried in the order given and the first match settles a name. With --include
  // vemo00_* before --exclude *, vemo00 stops at the include and the others fall to the exclude;
  // in the other order * catches vemo00 too and nothing is made. A name that no pattern matches
  // gets the usual treatment: vemo00 is converted and copy_03.dat passed over. In the set and
  // range case, vemo[!0-9]* catches vemo_index.txt, as _ is no digit, and vemo0[2-9]* catches the
  // empty vemo02 log.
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
    // The case's arguments go last, so that in the case of the missing pattern --include really
    // ends the command line and has no word after it to take as its value.
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult run = Tezconv(dir.path, arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.errors;
    std::set<std::string> made = NamesIn(dir.path);
    // With the input names taken out, only what the run made remains. A stray file anywhere in the
    // scratch directory, not just in out/, therefore fails the comparison.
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
  // The two names that cannot be read as logs: the index and the empty log. Without these patterns
  // each command is expected to end with exit code 1.
  const std::vector<std::string> leaveOut = {"--exclude", "vemo_index.txt", "--exclude", "vemo02*"};
  for (const std::string command : {"info", "plot"}) {
    SCOPED_TRACE(command);
    // The same vector grows through three runs: the bare folder, then the patterns, then the list.
    // Here the patterns follow the folder on the command line, while the convert cases put them
    // before it, so both positions are covered.
    std::vector<std::string> arguments = {command, "-q", "logs"};
    EXPECT_EQ(Tezconv(dir.path, arguments).exitCode, 1);
    arguments.insert(arguments.end(), leaveOut.begin(), leaveOut.end());
    const ProgramResult run = Tezconv(dir.path, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    // The empty vemo02 log is still excluded as a folder entry, so the failure and its name in the
    // errors can come only from the list.
    arguments.insert(arguments.end(), {"--files-from", "list"});
    const ProgramResult listed = Tezconv(dir.path, arguments);
    EXPECT_EQ(listed.exitCode, 1);
    EXPECT_NE(listed.errors.find("logs/vemo02_20140302105951.txt"), std::string::npos)
        << listed.errors;
  }
  const ProgramResult info =
      Tezconv(dir.path, {"info", "--json", "--include", "vemo01*", "--exclude", "*", "logs"});
  EXPECT_EQ(info.exitCode, 0);
  // The JSON output has one line for each log, so a single line shows that the exclude left out
  // all but vemo01.
  EXPECT_EQ(Lines(info.output).size(), 1U);
  EXPECT_NE(info.output.find("vemo01_20140302104951.txt"), std::string::npos);
  // Made by the plot runs in the loop above: without -o the picture lands in the working
  // directory, not beside its log in logs/.
  EXPECT_TRUE(fs::exists(dir.path / "vemo00_20140302103951.svg"));
}

// Sets the modification time of `path` to `seconds` after `base`.
void Age(const fs::path& path, fs::file_time_type base, int seconds) {
  // Negative seconds give a time before the base. Writing a file sets its time anew, so this has
  // to come after the Put of the same file.
  fs::last_write_time(path, base + std::chrono::seconds(seconds));
}

// The rule under test is that an output is kept when it is at least as new as its log. With both
// at -100 it is kept; with the log at 0 and the output at -100 it is made again.
TEST(Update, ConvertsWhatIsMissingOrOlderThanItsLog) {
  struct Case {
    const char* label;
    std::string output;      // what stands at out/vemo01_a.csv before: "" for nothing
    int logAge;              // seconds from now
    int outputAge;           //
    bool converted;          // out/vemo01_a.csv made anew
    // The default lets the cases that do not compress leave this field out; empty means that the
    // option is not passed at all.
    std::string compress{};  // --compress
  };
  const Case cases[] = {
      {"no output", "", 0, 0, true},
      {"an output older than the log", "old", 0, -100, true},
      {"an output newer than the log", "kept", -100, 0, false},
      {"an output as old as the log", "kept", -100, -100, false},
      {"a log touched after its output", "old", 100, 0, true},
      {"--compress looks for its own name", "kept", -100, 0, true, "gzip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchDirectory dir;
    // Read once for the whole case, so that equal ages give exactly equal file times. Two separate
    // readings of the clock would make the case of the same age depend on chance.
    const fs::file_time_type now = fs::file_time_type::clock::now();
    const fs::path log = dir.path / "logs/vemo01_a.txt";
    const fs::path output = dir.path / "out/vemo01_a.csv";
    Put(log, ConstantLog(1));
    // A second log that never has an output, so it is converted in each case. It shows that
    // skipping one log does not stop the others, and it makes the expected count 1 or 2, never 0.
    Put(dir.path / "logs/vemo02_b.txt", ConstantLog(2));
    if (!c.output.empty()) {
      Put(output, c.output);
      Age(output, now, c.outputAge);
    }
    Age(log, now, c.logAge);
    std::vector<std::string> arguments = {"convert", "--update", "-o", "out", "logs"};
    if (!c.compress.empty()) {
      // Placed right after the command name, ahead of the other options and the folder.
      arguments.insert(arguments.begin() + 1, {"--compress", c.compress});
    }
    const ProgramResult run = Tezconv(dir.path, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const bool compressed = !c.compress.empty();
    // The condition is the whole of "compressed or converted", as || binds tighter than ?:. With
    // compression neither log has a .csv.gz yet, so both are converted.
    const std::size_t converted = compressed || c.converted ? 2 : 1;
    const std::string summary = "converted " + std::to_string(converted) + " log";
    EXPECT_TRUE(run.errors.starts_with(summary)) << run.errors;
    // Both sides are truth values: the summary must speak of a skipped log exactly when the plain
    // output was kept, and must not when both logs were converted.
    EXPECT_EQ(run.errors.find("; 1 skipped") != std::string::npos, !compressed && !c.converted)
        << run.errors;
    const fs::path made = compressed ? fs::path(output.string() + ".gz") : output;
    EXPECT_TRUE(fs::is_regular_file(made));
    if (!compressed) {
      // The old outputs are the short texts "old" and "kept", which no conversion yields, so
      // unchanged bytes mean that the file was left alone. Where nothing stood before, the text is
      // empty and the new file must not be.
      EXPECT_EQ(ReadBytes(output) == c.output, !c.converted);
    }
  }
}

TEST(Update, ALogWrittenWhileItWasReadIsConvertedAgain) {
  // A write that lands after the log was opened is older than an output made afterwards: the
  // output must carry the log's time as read, not its own.
  const ScratchDirectory dir;
  const fs::file_time_type now = fs::file_time_type::clock::now();
  const fs::path log = dir.path / "logs/vemo01_a.txt";
  const fs::path output = dir.path / "out/vemo01_a.csv";
  Put(log, ConstantLog(1));
  Age(log, now, -100);
  ASSERT_EQ(Tezconv(dir.path, {"convert", "-q", "--update", "-o", "out", "logs"}).exitCode, 0);
  // An output made now but stamped with the log's time, 100 seconds back, is what lets the next
  // run notice a log time of -99. Stamped with its own time, near 0, it would look newer than the
  // log and be kept.
  EXPECT_EQ(fs::last_write_time(output), fs::last_write_time(log));
  const std::string first = ReadBytes(output);
  Put(log, ConstantLog(2));
  Age(log, now, -99);  // the write during that read, a second after the time it was opened with
  const ProgramResult again = Tezconv(dir.path, {"convert", "--update", "-o", "out", "logs"});
  EXPECT_TRUE(again.errors.starts_with("converted 1 log")) << again.errors;
  EXPECT_NE(ReadBytes(output), first);
  // The second conversion stamped the output with -99, equal to the log's time, so a third run has
  // nothing to do. The rule settles instead of converting on every run.
  const ProgramResult still = Tezconv(dir.path, {"convert", "--update", "-o", "out", "logs"});
  EXPECT_NE(still.errors.find("1 skipped"), std::string::npos) << still.errors;
}

TEST(Update, OnlyARegularFileIsAnOutputAndSkipExistingIsAnotherRule) {
  const ScratchDirectory dir;
  Put(dir.path / "logs/vemo01_a.txt", ConstantLog(1));
  fs::create_directories(dir.path / "out/vemo01_a.csv");
  // The log is made older than the directory, so a check of times alone would take the directory
  // for an up-to-date output and skip the log.
  Age(dir.path / "logs/vemo01_a.txt", fs::file_time_type::clock::now(), -100);
  // A directory in an output's place is no output: the log is converted, and fails for it.
  const ProgramResult run = Tezconv(dir.path, {"convert", "-q", "--update", "-o", "out", "logs"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("a directory has that name"), std::string::npos) << run.errors;
  const ProgramResult both =
      Tezconv(dir.path, {"convert", "--update", "--skip-existing", "-o", "out", "logs"});
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_TRUE(both.errors.starts_with("tezconv: --update and --skip-existing cannot go together"))
      << both.errors;
}

// Returns whether the program `name` can be run; fails the test on CI when it cannot.
bool Have(const std::string& command, const std::string& package) {
  // The command is really run, with its output thrown away, so callers pass one that ends quickly
  // and with status 0, such as a --help or a bare import.
  if (std::system((command + " >/dev/null 2>&1").c_str()) == 0) {
    return true;
  }
  const char* ci = std::getenv("CI");
  // The null check comes first because a std::string must not be built from a null pointer.
  // ADD_FAILURE does not leave the function, so false is returned on CI as well and the caller
  // passes over the check.
  if (ci != nullptr && std::string(ci) == "true") {
    ADD_FAILURE() << command << " fails: install " << package;
  } else {
    std::cout << "skipped, as `" << command << "` fails: install " << package << "\n";
  }
  return false;
}

// Runs the shell command `command` in `directory`; returns its exit status.
int Shell(const fs::path& directory, const std::string& command) {
  // The quotes keep a path with spaces as one word, and && keeps the command from running in
  // another directory if cd fails.
  const std::string line = "cd '" + directory.string() + "' && " + command;
  const int status = std::system(line.c_str());
  // The exit status is defined only for a shell that ended normally. Otherwise -1 is returned,
  // which equals no real exit status, so a comparison with 0 fails.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Compress, ReadBackEqualToThePlainCsv) {
  const ScratchDirectory dir;
  Put(dir.path / "logs/vemo00_20140302103951.txt", FullRangeLog());
  Put(dir.path / "logs/vemo01_20140302104951.txt", ConstantLog(7, 1234));
  // Given alike to the plain and the compressed runs, so that the codec is the only difference
  // between the files compared.
  const std::vector<std::string> shape = {"--partial", "--rate", "2000", "-m", "1"};
  std::vector<std::string> plain = {"convert", "-q", "-o", "csv", "logs"};
  plain.insert(plain.end(), shape.begin(), shape.end());
  ASSERT_EQ(Tezconv(dir.path, plain).exitCode, 0);
  for (const std::string codec : {"gzip", "zstd"}) {
    // Each codec writes to a folder of its own name, gzip/ or zstd/, beside csv/ with the plain
    // files.
    std::vector<std::string> arguments = {"convert", "-q",  "--compress", codec,
                                          "-o",      codec, "logs"};
    arguments.insert(arguments.end(), shape.begin(), shape.end());
    const ProgramResult run = Tezconv(dir.path, arguments);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::string ending = codec == "gzip" ? ".gz" : ".zst";
    for (const std::string stem : {"vemo00_20140302103951", "vemo01_20140302104951"}) {
      SCOPED_TRACE(Joined({codec, " ", stem}));
      const std::string file = Joined({codec, "/", stem, ".csv", ending});
      const std::string csv = Joined({"csv/", stem, ".csv"});
      ASSERT_TRUE(fs::is_regular_file(dir.path / file));
      const std::string reader = codec == "gzip" ? "zcat" : "zstd -dc";
      if (Have(reader + " --help", codec == "gzip" ? "gzip" : "zstd")) {
        // A pipeline's status is that of its last command, here cmp, which gives 0 only when the
        // unpacked bytes equal the plain CSV.
        EXPECT_EQ(Shell(dir.path, Joined({reader, " ", file, " | cmp - ", csv})), 0);
      }
      // pandas names the codec by the file's ending, as a user's script leaves it to.
      const std::string pandas = "/usr/bin/python3 -c 'import pandas, zstandard'";
      if (Have(pandas, "python3-pandas python3-zstandard")) {
        // After -c, sys.argv[1] is the compressed file and sys.argv[2] the plain one. The length
        // is checked because two empty tables would also count as equal. The script uses double
        // quotes inside, as single quotes hold it together for the shell.
        EXPECT_EQ(Shell(dir.path,
                        "/usr/bin/python3 -c 'import sys, pandas as pd; "
                        "a = pd.read_csv(sys.argv[1]); b = pd.read_csv(sys.argv[2]); "
                        "sys.exit(0 if a.equals(b) and len(a) > 0 else 1)' " +
                            Joined({file, " ", csv})),
                  0);
      }
    }
  }
}

TEST(Compress, UsageErrorsAndALogThatFailsKeepsItsOldOutput) {
  const ScratchDirectory dir;
  Put(dir.path / kLogName, FullRangeLog());
  const ProgramResult slots =
      Tezconv(dir.path, {"convert", "-f", "slots", "--compress", "gzip", kLogName});
  EXPECT_EQ(slots.exitCode, 2);
  EXPECT_TRUE(slots.errors.starts_with("tezconv: --compress applies to the csv format only"))
      << slots.errors;
  EXPECT_EQ(Tezconv(dir.path, {"convert", "--compress", "xz", kLogName}).exitCode, 2);
  // --skip-existing looks for the compressed name: a plain CSV beside it is no output of the call.
  Put(dir.path / "vemo00_20140302103951.csv", "plain");
  const ProgramResult skip =
      Tezconv(dir.path, {"convert", "--skip-existing", "--compress", "zstd", kLogName});
  // The first call must convert although the plain CSV is there; the second finds the .csv.zst
  // made by the first and skips it.
  EXPECT_EQ(skip.exitCode, 0);
  EXPECT_EQ(skip.errors.find("skipped"), std::string::npos) << skip.errors;
  EXPECT_TRUE(Tezconv(dir.path, {"convert", "--skip-existing", "--compress", "zstd", kLogName})
                  .errors.ends_with("; 1 skipped\n"));
  // Both files go, so that the set of names at the end of the test can be compared exactly.
  fs::remove(dir.path / "vemo00_20140302103951.csv");
  fs::remove(dir.path / "vemo00_20140302103951.csv.zst");
  // A full disk halfway: the earlier output stays, and no temporary is left.
  const std::string csvGz = "vemo00_20140302103951.csv.gz";
  Put(dir.path / csvGz, "old");
  ProgramOptions options;
  options.arguments = {"convert", "-q", "--compress", "gzip", kLogName};
  // Stands in for the full disk: the compressed output of this log grows past 100,000 bytes, so
  // writing it fails partway. The log itself was written by the test before, outside this limit.
  options.fileSizeLimit = 100000;
  const ProgramResult full = RunProgram(dir.path, options);
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_NE(full.errors.find("cannot write " + csvGz), std::string::npos) << full.errors;
  EXPECT_EQ(ReadBytes(dir.path / csvGz), "old");
  // An exact set, so that a temporary file under any name would fail the test.
  EXPECT_EQ(NamesIn(dir.path), (std::set<std::string>{kLogName, csvGz}));
}

TEST(PartialHint, OnlyWherePartialWouldConvert) {
  struct Case {
    std::string bytes;
    std::string error;
  };
  // A sample takes 48 bytes, so 17 bytes hold none and --partial would have nothing to convert. 48
  // * 100 + 17 = 4,817 bytes hold 100 whole samples and a rest of 17, and only there is the hint
  // given.
  const Case cases[] = {
      {"", "its size is 0 bytes, not 2,880,000"},
      {std::string(17, 'x'), "its size is 17 bytes, not 2,880,000"},
      {std::string(48 * 100 + 17, 'x'),
       "its size is 4,817 bytes, not 2,880,000 (--partial converts its whole samples)"},
  };
  for (const Case& c : cases) {
    const ScratchDirectory dir;
    Put(dir.path / "vemo07_x.txt", c.bytes);
    const ProgramResult run = Tezconv(dir.path, {"convert", "-q", "vemo07_x.txt"});
    EXPECT_EQ(run.exitCode, 1);
    // The whole error text is compared, so a hint added to either of the first two cases would
    // fail it.
    EXPECT_EQ(run.errors, "tezconv: vemo07_x.txt: " + c.error + "\n");
  }
}

// make_sample_log's help says what the commands make of its long log, and they do so.
TEST(HelpTexts, TheLongSampleLogIsWhatConvertAndInfoSay) {
  const ScratchDirectory dir;
  ASSERT_EQ(Shell(dir.path, std::string(MAKE_SAMPLE_LOG_PATH) + " --help >help"), 0);
  std::string longLine;
  for (const std::string& line : Lines(ReadBytes(dir.path / "help"))) {
    if (line.find("--long") != std::string::npos) {
      longLine = line;
    }
  }
  // If no line of the help names --long, the text stays empty: this check then passes, but the
  // next one fails.
  EXPECT_EQ(longLine.find("ignores"), std::string::npos) << longLine;
  EXPECT_NE(longLine.find("convert needs --partial"), std::string::npos) << longLine;
  ASSERT_EQ(Shell(dir.path, std::string(MAKE_SAMPLE_LOG_PATH) + " --long >/dev/null"), 0);
  const ProgramResult refused = Tezconv(dir.path, {"convert", "-q", kLogName});
  EXPECT_EQ(refused.exitCode, 1);
  // 2,937,600 bytes are 61,200 samples of 48 bytes, 1,200 more than the 60,000 of a full log. A
  // log that is too long is thus refused like one that is too short, with the same hint.
  EXPECT_EQ(refused.errors, "tezconv: " + kLogName +
                                ": its size is 2,937,600 bytes, not 2,880,000 (--partial converts "
                                "its whole samples)\n");
  EXPECT_EQ(Tezconv(dir.path, {"convert", "-q", "--partial", kLogName}).exitCode, 0);
  const ProgramResult info = Tezconv(dir.path, {"info", "--json", kLogName});
  EXPECT_EQ(info.exitCode, 0);
  // The count stops at the 60,000 samples of a full log although the file holds 61,200, and the
  // log is still not called complete, as its size is not the exact one.
  EXPECT_NE(info.output.find("\"samples\":60000,\"complete\":false"), std::string::npos)
      << info.output;
}

}  // namespace
