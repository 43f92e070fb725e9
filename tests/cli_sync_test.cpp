// Runs of `tezconv sync` as a timer makes them, one after another over one folder of logs: what
// each run converts, waits for, tells and leaves, its exit status, the lock between two runs, a
// run killed outright and the run after it. What the files hold is the readers' check
// (tests/readers/check_dataset.mjs).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// Runs one `tezconv sync` in `directory`, so the tests can name their sources and dataset by short
// relative paths and compare messages such as "tezconv: logs/..." word for word, wherever the
// scratch directory lies.
ProgramResult Sync(const fs::path& directory, std::vector<std::string> arguments,
                   ProgramOptions options = {}) {
  return RunCommandLine(directory, "sync", std::move(arguments), std::move(options));
}

// The summary's counts: the last line after "in <seconds> s: ".
std::string CountsOf(const std::string& errors) {
  const std::vector<std::string> lines = Lines(errors);
  // Without a summary the text returned equals no expected counts, so a comparison fails and shows
  // why.
  if (lines.empty() || !lines.back().starts_with("synced ")) {
    return "(no summary)";
  }
  // Cuts off the part that differs from run to run: "synced ... in 0.4 s: 4 new, 0 changed" gives
  // "4 new, 0 changed", the 4 added being the length of " s: ". A summary without that mark is
  // returned whole.
  const std::size_t at = lines.back().find(" s: ");
  return at == std::string::npos ? lines.back() : lines.back().substr(at + 4);
}

// The data files of the dataset, relative to ds/data.
std::set<std::string> DataFiles(const fs::path& root) {
  // A dataset with no data folder yet counts as one with no files. The tests rely on this after
  // refused runs, and while polling a run that has only just started.
  return fs::exists(root / "ds/data") ? NamesIn(root / "ds/data") : std::set<std::string>{};
}

// Moves the modification time into the past. A log that is both short and recently written is
// taken as still being written and waits; only an aged one is converted or fails.
void Age(const fs::path& path, int seconds) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
}

// Where a log's file goes follows from its name: the digits after "vemo" give the device and the
// first eight digits after the underscore the date, so vemo10_20140302103951 lands in
// device=10/date=2014-03-02.
const std::string kTen = "device=10/date=2014-03-02/vemo10_20140302103951.parquet";
const std::string kTwenty = "device=20/date=2014-03-02/vemo20_20140302120000.parquet";
// A name with no start time still gets a date folder, under the name Hive gives to a null
// partition value.
const std::string kUndated = "device=30/date=__HIVE_DEFAULT_PARTITION__/vemo30_x.parquet";
// Appears in the expected files only from the first --partial run on, since its log is too short
// to convert otherwise.
const std::string kShort = "device=11/date=2014-03-03/vemo11_20140303000000.parquet";
// Ends each summary of the long test, even that of the run over the empty folder, so the count is
// of the dataset's logs and not of those the run found.
const std::string kNoDate =
    "; 1 log has no start time in its name (date=__HIVE_DEFAULT_PARTITION__)";

// The file's inode, 0 when there is none: a rewrite renames a new file over the old one, so the
// inode tells it whatever the file system's clock.
ino_t InodeOf(const fs::path& path) {
  // The word `struct` is needed here, since the function stat hides the type of the same name.
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The steps form one chain: each run starts from the logs and the dataset that the steps before it
// left on disk. Moving, dropping or adding a step changes the counts and files expected of those
// after it.
TEST(Sync, RunAfterRunOverOneFolder) {
  const ScratchDirectory dir;
  const fs::path logs = dir.path / "logs";
  Put(logs / "vemo10_20140302103951.txt", ConstantLog(10));
  Put(logs / "vemo20_20140302120000.txt", ConstantLog(20));
  Put(logs / "vemo30_x.txt", ConstantLog(30));
  // No logs, though their names begin so.
  Put(logs / "vemo_index.txt", "vemo10_20140302103951.txt\n");
  // Its content is a whole log, so nothing but the ending of its name can keep it out.
  Put(logs / "vemo10_20140302103951.txt.bak", ConstantLog(1));
  // 100 samples of 48 bytes make 4,800 bytes, where a whole log has 2,880,000, that is 60,000
  // samples.
  Put(logs / "vemo11_20140303000000.txt", ConstantLog(11, 100));
  // An hour is past the default minimum age, so this short log fails at once. vemo12, just as
  // incomplete but left young, waits instead.
  Age(logs / "vemo11_20140303000000.txt", 3600);
  fs::create_directories(dir.path / "empty");
  const std::string shortFailure =
      "tezconv: logs/vemo11_20140303000000.txt: its size is 4,800 bytes, not 2,880,000 (--partial "
      "converts its whole samples)";

  struct Step {
    const char* label;
    std::function<void()> before;
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> lines;  // standard error's lines before the summary
    // It is empty both for a run with -q and for one refused before it starts; then all of
    // standard error must equal `lines`.
    std::string counts;              // the summary's counts; "" for no summary
    std::set<std::string> data;      // ds/data afterwards
    // False where a run finds nothing to record and must leave logs.parquet as it is, not write an
    // equal one over it.
    bool catalogRewritten = true;
  };
  const std::vector<std::string> sync = {"logs", "-o", "ds"};
  // Puts the usual arguments before the extra ones: with({"-v"}) gives logs -o ds -v. `more` is a
  // copy, so `sync` stays as it was.
  const auto with = [&](std::vector<std::string> more) {
    more.insert(more.begin(), sync.begin(), sync.end());
    return more;
  };
  // A failing log counts twice, by its state and as a failure: the first run's "4 new" are three
  // converted logs and vemo11. Only a new failure makes the status 1; once known it gives 0 and is
  // silent without -v. With --partial, vemo11 becomes the "1 changed" and vemo12, no longer
  // waiting, the "1 new". A source that is empty or missing makes no log gone, even with --delete,
  // so an unmounted share cannot empty the dataset. Deleting logs.parquet forgets the known
  // failures, so vemo13 is told again with status 1.
  const Step steps[] = {
      {"a first run: a short log fails",
       nullptr,
       sync,
       1,
       {shortFailure},
       "4 new, 0 changed, 0 unchanged, 0 waiting, 1 new failure, 0 known failures, 0 gone" +
           kNoDate,
       {kTen, kTwenty, kUndated}},
      {"a second with nothing to do: the failure known, not told",
       nullptr,
       sync,
       0,
       {},
       "0 new, 0 changed, 3 unchanged, 0 waiting, 0 new failures, 1 known failure, 0 gone" +
           kNoDate,
       {kTen, kTwenty, kUndated},
       false},
      {"-v tells the known failure",
       nullptr,
       with({"-v"}),
       0,
       {"tezconv: logs/vemo11_20140303000000.txt: its size is 4,800 bytes, not 2,880,000 (failed "
        "before, unchanged since)"},
       "0 new, 0 changed, 3 unchanged, 0 waiting, 0 new failures, 1 known failure, 0 gone" +
           kNoDate,
       {kTen, kTwenty, kUndated},
       false},
      {"a changed log",
       [&] { Put(logs / "vemo20_20140302120000.txt", ConstantLog(21)); },
       sync,
       0,
       {},
       "0 new, 1 changed, 2 unchanged, 0 waiting, 0 new failures, 1 known failure, 0 gone" +
           kNoDate,
       {kTen, kTwenty, kUndated}},
      {"a log still being written waits",
       [&] { Put(logs / "vemo12_20140303000000.txt", ConstantLog(12, 50)); },
       sync,
       0,
       {},
       "0 new, 0 changed, 3 unchanged, 1 waiting, 0 new failures, 1 known failure, 0 gone" +
           kNoDate,
       {kTen, kTwenty, kUndated},
       false},
      {"--partial mends the known failure; --min-age 0 takes the young log",
       nullptr,
       with({"--partial", "--min-age", "0"}),
       0,
       {},
       "1 new, 1 changed, 3 unchanged, 0 waiting, 0 new failures, 0 known failures, 0 gone" +
           kNoDate,
       {kTen, kTwenty, kUndated, kShort,
        "device=12/date=2014-03-03/vemo12_20140303000000.parquet"}},
      {"a new failure",
       [&] {
         // One byte less than a sample, so even --partial finds nothing to convert.
         Put(logs / "vemo13_20140303000000.txt", std::string(47, 'x'));
         // Aged so that it fails in this run and is not left waiting as a young log.
         Age(logs / "vemo13_20140303000000.txt", 3600);
       },
       with({"--partial"}),
       1,
       {"tezconv: logs/vemo13_20140303000000.txt: its size is 47 bytes, less than one sample (48 "
        "bytes)"},
       "1 new, 0 changed, 5 unchanged, 0 waiting, 1 new failure, 0 known failures, 0 gone" +
           kNoDate,
       {kTen, kTwenty, kUndated, kShort,
        "device=12/date=2014-03-03/vemo12_20140303000000.parquet"}},
      {"the same failure again is known",
       nullptr,
       with({"--partial"}),
       0,
       {},
       "0 new, 0 changed, 5 unchanged, 0 waiting, 0 new failures, 1 known failure, 0 gone" +
           kNoDate,
       {kTen, kTwenty, kUndated, kShort, "device=12/date=2014-03-03/vemo12_20140303000000.parquet"},
       false},
      {"another schema is refused",
       nullptr,
       with({"--rate", "1000"}),
       2,
       {"tezconv: ds: the dataset is -f parquet without --rate without --raw (its first sync's), "
        "one schema for all its files; this run names --rate 1000 (sync into another -o for "
        "another schema)"},
       "",
       {kTen, kTwenty, kUndated, kShort, "device=12/date=2014-03-03/vemo12_20140303000000.parquet"},
       false},
      {"an empty source: no logs, and none made gone",
       nullptr,
       {"empty", "-o", "ds", "--delete"},
       1,
       {"tezconv: no logs in empty: no file in it is named as a log"},
       "0 new, 0 changed, 0 unchanged, 0 waiting, 0 new failures, 0 known failures, 0 gone and "
       "deleted" +
           kNoDate,
       {kTen, kTwenty, kUndated, kShort, "device=12/date=2014-03-03/vemo12_20140303000000.parquet"},
       false},
      {"a missing source (a share not mounted) and a whole one: none made gone",
       nullptr,
       {"unmounted", "logs", "-o", "ds", "--partial", "--delete"},
       1,
       {"tezconv: no logs in unmounted: No such file or directory"},
       "0 new, 0 changed, 5 unchanged, 0 waiting, 0 new failures, 1 known failure, 0 gone and "
       "deleted" +
           kNoDate,
       {kTen, kTwenty, kUndated, kShort, "device=12/date=2014-03-03/vemo12_20140303000000.parquet"},
       false},
      {"a log gone from the sources keeps its file",
       [&] { fs::remove(logs / "vemo12_20140303000000.txt"); },
       with({"--partial"}),
       0,
       {},
       "0 new, 0 changed, 4 unchanged, 0 waiting, 0 new failures, 1 known failure, 1 gone" +
           kNoDate,
       {kTen, kTwenty, kUndated, kShort,
        "device=12/date=2014-03-03/vemo12_20140303000000.parquet"}},
      {"--delete removes its file",
       nullptr,
       with({"--partial", "--delete"}),
       0,
       {},
       "0 new, 0 changed, 4 unchanged, 0 waiting, 0 new failures, 1 known failure, 1 gone and "
       "deleted" +
           kNoDate,
       {kTen, kTwenty, kUndated, kShort}},
      {"the catalog deleted: the dataset made anew from its sources",
       [&] { fs::remove(dir.path / "ds/logs.parquet"); },
       with({"--partial", "-q"}),
       1,
       {"tezconv: logs/vemo13_20140303000000.txt: its size is 47 bytes, less than one sample (48 "
        "bytes)"},
       "",
       {kTen, kTwenty, kUndated, kShort}},
      {"channels.parquet deleted: written again, though nothing else is to do",
       [&] { fs::remove(dir.path / "ds/channels.parquet"); },
       with({"--partial"}),
       0,
       {},
       "0 new, 0 changed, 4 unchanged, 0 waiting, 0 new failures, 1 known failure, 0 gone" +
           kNoDate,
       {kTen, kTwenty, kUndated, kShort}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    if (step.before) {
      step.before();
    }
    // Taken after `before`, which may have deleted the catalog. A missing one gives 0, so writing
    // it for the first time, or again after a deletion, counts as rewritten.
    const ino_t catalogBefore = InodeOf(dir.path / "ds/logs.parquet");
    const ProgramResult run = Sync(dir.path, step.arguments);
    EXPECT_EQ(run.exitCode, step.exitCode) << run.errors;
    std::vector<std::string> lines = Lines(run.errors);
    if (!step.counts.empty()) {
      EXPECT_EQ(CountsOf(run.errors), step.counts) << run.errors;
      // Stops the test here if there are no lines, since pop_back on an empty vector is undefined.
      ASSERT_FALSE(lines.empty());
      // The summary was compared by its counts, as its seconds vary; what remains must match
      // exactly and in order.
      lines.pop_back();
    }
    EXPECT_EQ(lines, step.lines) << run.errors;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(DataFiles(dir.path), step.data);
    // Both files must be there after every step, the refused run and the runs without logs
    // included.
    EXPECT_TRUE(fs::exists(dir.path / "ds/logs.parquet"));
    EXPECT_TRUE(fs::exists(dir.path / "ds/channels.parquet"));
    if (step.exitCode != 2) {
      EXPECT_EQ(InodeOf(dir.path / "ds/logs.parquet") != catalogBefore, step.catalogRewritten);
    }
  }
}

// Holds the dataset's lock as another sync would, until the object goes.
struct HeldLock {
  explicit HeldLock(const fs::path& dataset) {
    // The lock is taken before any sync has run, so the dataset's folder may not exist yet.
    fs::create_directories(dataset);
    // O_CLOEXEC keeps the descriptor out of the program the test starts. An flock lasts until
    // every copy of its descriptor is closed, so an inherited one would hold the lock beyond
    // Release.
    fd = open((dataset / ".tezconv-sync.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // Also catches a failed open, since flock on -1 fails.
    EXPECT_EQ(flock(fd, LOCK_EX), 0);
  }
  ~HeldLock() { Release(); }
  void Release() {
    if (fd >= 0) {
      // Closing the only descriptor drops the lock; the lock file itself stays.
      close(fd);
      // Lets Release be called again, as the destructor does after an early release, without
      // closing a number that may by then belong to another file.
      fd = -1;
    }
  }
  int fd = -1;
};

TEST(Sync, OneSyncADatasetAtATime) {
  const ScratchDirectory dir;
  Put(dir.path / "logs/vemo10_20140302103951.txt", ConstantLog(10));
  {
    HeldLock other(dir.path / "ds");
    const ProgramResult busy = Sync(dir.path, {"logs", "-o", "ds"});
    // A busy dataset has a status of its own, apart from 1 for failures and 2 for a refused
    // command line.
    EXPECT_EQ(busy.exitCode, 75);
    EXPECT_EQ(busy.errors, "tezconv: ds: another sync holds the dataset (--wait waits for it)\n");
    EXPECT_EQ(DataFiles(dir.path), std::set<std::string>{});
    // The release has to come from a second thread, because the Sync below blocks this one until
    // its run ends.
    std::thread release([&other] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      other.Release();
    });
    const ProgramResult waited = Sync(dir.path, {"-q", "--wait", "logs", "-o", "ds"});
    // Must come before the block ends: the thread uses `other` by reference, and destroying a
    // thread not yet joined ends the program.
    release.join();
    EXPECT_EQ(waited.exitCode, 0) << waited.errors;
    EXPECT_EQ(DataFiles(dir.path), std::set<std::string>{kTen});
  }
}

TEST(Sync, AKilledSyncLeavesWhatTheNextRunMends) {
  const ScratchDirectory dir;
  std::set<std::string> all;
  // Devices 10 to 39, one log each, enough that a run is still busy when its first file appears.
  for (int i = 0; i < 30; ++i) {
    const std::string stem = "vemo" + std::to_string(10 + i) + "_20140302103951";
    Put(dir.path / "logs" / (stem + ".txt"), FullRangeLog());
    all.insert("device=" + std::to_string(10 + i) + "/date=2014-03-02/" + stem + ".parquet");
  }
  ProgramOptions killed;
  // SIGKILL cannot be caught, so the run gets no chance to clean up or to write its catalog.
  killed.interruptSignals = {SIGKILL};
  // Strikes as soon as one data file has its final name, which leaves a dataset partly made.
  killed.interruptWhen = [&] { return !DataFiles(dir.path).empty(); };
  // One worker converts the logs one after another, which leaves most still to do at the kill.
  const ProgramResult first = Sync(dir.path, {"-j", "1", "logs", "-o", "ds"}, killed);
  ASSERT_EQ(first.signal, SIGKILL) << "the run ended before it could be killed";
  const std::size_t left = DataFiles(dir.path).size();
  EXPECT_LT(left, all.size());
  // The catalog comes after the data files. Without it the next run knows of none of them, hence
  // its "30 new" and not fewer.
  EXPECT_FALSE(fs::exists(dir.path / "ds/logs.parquet"));

  // The lock went with the process; what it converted is converted again, nothing is lost.
  const ProgramResult next = Sync(dir.path, {"logs", "-o", "ds"});
  EXPECT_EQ(next.exitCode, 0) << next.errors;
  EXPECT_EQ(CountsOf(next.errors),
            "30 new, 0 changed, 0 unchanged, 0 waiting, 0 new failures, 0 known failures, 0 gone");
  EXPECT_EQ(DataFiles(dir.path), all);
  std::set<std::string> top = NamesIn(dir.path / "ds");
  // NamesIn goes down into subfolders, so the data files, checked above, are taken out. The exact
  // set left shows that no temporary of the killed run remains at the top of the dataset.
  std::erase_if(top, [](const std::string& name) { return name.starts_with("data/"); });
  EXPECT_EQ(top, (std::set<std::string>{".tezconv-sync-catalog", ".tezconv-sync.lock",
                                        "channels.parquet", "logs.parquet"}));
  // A third run finds all 30 unchanged, so the mending run recorded every log, those converted
  // twice included.
  const ProgramResult after = Sync(dir.path, {"logs", "-o", "ds"});
  EXPECT_EQ(CountsOf(after.errors),
            "0 new, 0 changed, 30 unchanged, 0 waiting, 0 new failures, 0 known failures, 0 gone");
}

TEST(Sync, ADatasetThatCannotBeAFolderIsTold) {
  const ScratchDirectory dir;
  Put(dir.path / "logs/vemo10_20140302103951.txt", ConstantLog(10));
  Put(dir.path / "file", "x");
  fs::create_symlink("nowhere/ds", dir.path / "dangling");
  // Three ways for the path to fail: it is a file, its parent is a file, or it is a link to
  // nothing.
  const struct {
    const char* dataset;
    const char* error;
  } cases[] = {
      {"file", "tezconv: file: cannot be the output directory: Not a directory\n"},
      {"file/ds", "tezconv: file/ds: cannot be the output directory: Not a directory\n"},
      {"dangling",
       "tezconv: dangling: cannot be the output directory: it is a dangling symbolic "
       "link\n"},
  };
  for (const auto& c : cases) {
    const ProgramResult run = Sync(dir.path, {"logs", "-o", c.dataset});
    EXPECT_EQ(run.exitCode, 1);
    // Compared whole, so the run must stop at this one line, with no summary and no failure told
    // for the log.
    EXPECT_EQ(run.errors, c.error);
  }
  EXPECT_EQ(ReadBytes(dir.path / "file"), "x");
}

// A failure caused by the dataset is not remembered against the log. The second run must again
// give "1 new" and "1 new failure" with status 1, where a fault of the log itself would have
// become a known failure with status 0.
TEST(Sync, AFailureOfTheDatasetNotTheLogIsToldEveryRun) {
  const ScratchDirectory dir;
  Put(dir.path / "logs/vemo10_20140302103951.txt", ConstantLog(10));
  // A file stands where the device's folder must go, so the log is good but its output has no
  // place.
  Put(dir.path / "ds/data/device=10", "not a folder");
  for (int run = 0; run < 2; ++run) {
    const ProgramResult sync = Sync(dir.path, {"logs", "-o", "ds"});
    SCOPED_TRACE(run);
    EXPECT_EQ(sync.exitCode, 1);
    // One line for the failure and one for the summary; the assertion also guards the indexing
    // below.
    ASSERT_EQ(Lines(sync.errors).size(), 2u) << sync.errors;
    // Only the beginning is compared, since the reason after the colon is the system's wording.
    EXPECT_TRUE(Lines(sync.errors)[0].starts_with(
        "tezconv: logs/vemo10_20140302103951.txt: cannot make ds/data/device=10/date=2014-03-02: "))
        << sync.errors;
    EXPECT_EQ(CountsOf(sync.errors),
              "1 new, 0 changed, 0 unchanged, 0 waiting, 1 new failure, 0 known failures, 0 gone");
  }
  EXPECT_EQ(ReadBytes(dir.path / "ds/data/device=10"), "not a folder");
}

TEST(Sync, WrongCommandLines) {
  const ScratchDirectory dir;
  Put(dir.path / "logs/vemo10_20140302103951.txt", ConstantLog(10));
  struct Case {
    std::vector<std::string> arguments;
    // Matched as a prefix, so a message may go on after it, as the one on --compression does.
    std::string error;  // the first line
  };
  // The source folder holds a good log, so the arguments alone can be the cause of the refusal.
  const Case cases[] = {
      {{"logs"}, "tezconv: --output-dir is required"},
      {{"logs", "-o", "ds", "-f", "csv"}, "tezconv: --format: 'csv' is not parquet or netcdf"},
      {{"logs", "-o", "ds", "--compression", "lz4"},
       "tezconv: ds: --compression: the parquet format takes"},
      {{"logs", "-o", "ds", "-m", "1"}, "tezconv: unknown option '-m'"},
      {{"logs", "-o", "ds", "--min-age", "-1"},
       "tezconv: --min-age: the seconds must be a number, 0 or above, not '-1'"},
  };
  for (const Case& c : cases) {
    const ProgramResult run = Sync(dir.path, c.arguments);
    SCOPED_TRACE(c.error);
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    ASSERT_FALSE(run.errors.empty());
    EXPECT_TRUE(Lines(run.errors)[0].starts_with(c.error)) << run.errors;
    // A refused command line must convert nothing, even where its source and dataset are well
    // named.
    EXPECT_EQ(DataFiles(dir.path), std::set<std::string>{});
  }
}

}  // namespace
