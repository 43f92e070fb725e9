// Runs of the command line against what the system does to it: few descriptors, a second signal
// right after the first, a call killed outright.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;

ProgramResult Convert(const fs::path& directory, std::vector<std::string> arguments,
                      ProgramOptions options = {}) {
  return RunCommandLine(directory, "convert", std::move(arguments), std::move(options));
}

bool IsTemporary(const std::string& name) {
  return name.rfind(".tezconv-", 0) == 0;
}

// The temporaries in `directory`, by name.
std::vector<std::string> TemporariesIn(const fs::path& directory) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    if (IsTemporary(entry.path().filename().string())) {
      names.push_back(entry.path().filename().string());
    }
  }
  return names;
}

TEST(SystemLimits, AThousandLogsConvertWithSixteenDescriptors) {
  const ScratchDirectory dir;
  const std::string tiny = ConstantLog(3, 2);
  std::string list;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "vemo0" + std::to_string(i % 10) + "_" + std::to_string(i) + ".txt";
    Put(dir.path / "logs" / name, tiny);
    list += "logs/" + name + "\n";
  }
  WriteBytes(dir.path / "list", list);
  struct Case {
    const char* label;
    unsigned long long soft;
    unsigned long long hard;  // 0: the test's own
    const char* jobs;         // nullptr: the default
  };
  const Case cases[] = {
      // The soft limit is raised to the hard one.
      {"ulimit -Sn 16", 16, 0, nullptr},
      // No more can be had: the workers keep within what is left.
      {"ulimit -n 16", 16, 16, nullptr},
      {"ulimit -n 16, -j 64", 16, 16, "64"},
      {"ulimit -n 12, -j 8", 12, 12, "8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove_all(dir.path / "out");
    ProgramOptions options;
    options.descriptorSoftLimit = c.soft;
    options.descriptorHardLimit = c.hard;
    std::vector<std::string> arguments = {"-q", "--partial", "-o", "out", "--files-from", "list"};
    if (c.jobs != nullptr) {
      arguments.insert(arguments.end(), {"-j", c.jobs});
    }
    const ProgramResult run = Convert(dir.path, arguments, options);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors.substr(0, 300), "");
    EXPECT_EQ(NamesIn(dir.path / "out").size(), 1000U);
  }
}

// The first signal lets a log whose outputs are taking their names finish; the second ends the
// call at once, removing the temporaries, and the renames that then find theirs gone are no
// failure to tell. One worker, so that its log's failure line, if any, is due at once; many runs,
// since the moment matters.
TEST(SecondSignal, EndsTheCallAtOnceWithoutAFalseFailure) {
  const ScratchDirectory dir;
  for (int i = 0; i < 8; ++i) {
    Put(dir.path / "logs" / ("vemo0" + std::to_string(i) + "_x.txt"), FullRangeLog());
  }
  int interrupted = 0;
  // On a loaded machine a log may finish before the signals come: more runs, not a shorter wait.
  for (int run = 0; run < 24 || (interrupted < 4 && run < 200); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const fs::path out = dir.path / "out";
    fs::remove_all(out);
    ProgramOptions options;
    // Named temporaries, so that the handler has every one to remove.
    options.environment = {"TEZCONV_NAMED_TEMPORARIES=1"};
    // Once a log's 48 outputs are complete, about to take their names.
    options.interruptWhen = [&out] { return TemporariesIn(out).size() >= 48; };
    options.interruptSignals = {SIGINT, SIGTERM};
    const ProgramResult result =
        Convert(dir.path, {"-q", "-j", "1", "-f", "slots", "-o", "out", "logs"}, options);
    if (result.exitCode == 0) {
      continue;  // done before the signals came
    }
    ++interrupted;
    EXPECT_NE(result.signal, 0);
    EXPECT_EQ(result.errors, "");
  }
  // Most runs must be cut short, or the test proves nothing.
  EXPECT_GE(interrupted, 4);
}

// The start time of this process, in clock ticks after boot (the 22nd field of its stat).
std::string OwnStartTime() {
  // Read as a stream: a /proc file tells no size.
  std::ifstream in("/proc/self/stat");
  const std::string stat{std::istreambuf_iterator<char>(in), {}};
  std::size_t at = stat.rfind(')');
  for (int field = 0; field < 20 && at != std::string::npos; ++field) {
    at = stat.find(' ', at + 1);
  }
  return at == std::string::npos ? "" : stat.substr(at + 1, stat.find(' ', at + 1) - at - 1);
}

TEST(StaleTemporaries, ALaterCallRemovesThoseOfKilledCallsOfThisMachineOnly) {
  if (!fs::exists("/proc/sys/kernel/random/boot_id") || !fs::exists("/proc/self/ns/pid")) {
    GTEST_SKIP() << "no boot id or process namespace to tell a machine by";
  }
  const ScratchDirectory dir;
  for (int i = 0; i < 8; ++i) {
    Put(dir.path / "logs" / ("vemo0" + std::to_string(i) + "_x.txt"), FullRangeLog());
  }
  const fs::path out = dir.path / "out";
  ProgramOptions killed;
  killed.environment = {"TEZCONV_NAMED_TEMPORARIES=1"};
  killed.interruptWhen = [&out] { return TemporariesIn(out).size() >= 4; };
  killed.interruptSignals = {SIGKILL};
  const ProgramResult run =
      Convert(dir.path, {"-q", "-j", "4", "-f", "slots", "-o", "out", "logs"}, killed);
  ASSERT_EQ(run.signal, SIGKILL);
  const std::vector<std::string> left = TemporariesIn(out);
  ASSERT_FALSE(left.empty());
  // ".tezconv-<machine>-": this machine's, as the killed call named it.
  const std::string machine = left[0].substr(0, left[0].find('-', 9) + 1);
  ASSERT_EQ(machine.size(), 9U + 16 + 1) << left[0];

  const std::string self = std::to_string(getpid());
  const std::string start = OwnStartTime();
  ASSERT_FALSE(start.empty());
  struct Made {
    std::string name;
    bool stays;
  };
  const Made made[] = {
      // A live process: this test.
      {machine + self + "-" + start + "-0.tmp", true},
      // This test's id, but a process that started at another time: gone.
      {machine + self + "-" + start + "1-0.tmp", false},
      {".tezconv-0123456789abcdef-1-" + start + "-0.tmp", true},  // another machine's
      {".tezconv-" + self + "-0.tmp", true},                      // no machine to tell by
      {machine + "x-" + start + "-0.tmp", true},                  // not a temporary's name
  };
  for (const Made& m : made) {
    WriteBytes(out / m.name, "partly written");
  }
  // A directory of a gone process's name is no temporary.
  fs::create_directory(out / (machine + self + "-" + start + "2-0.tmp"));
  const std::string othersName = machine + self + "-" + start + "3-0.tmp";
  WriteBytes(out / othersName, "another user's");
  const bool othersOwn = geteuid() == 0 && chown((out / othersName).c_str(), 65534, 65534) == 0;

  Put(dir.path / "later" / "vemo09_y.txt", FullRangeLog());
  const ProgramResult later = Convert(dir.path, {"-q", "-o", "out", "later"});
  EXPECT_EQ(later.exitCode, 0) << later.errors;
  for (const std::string& name : left) {
    EXPECT_FALSE(fs::exists(out / name)) << name;
  }
  for (const Made& m : made) {
    EXPECT_EQ(fs::exists(out / m.name), m.stays) << m.name;
  }
  EXPECT_TRUE(fs::is_directory(out / (machine + self + "-" + start + "2-0.tmp")));
  if (othersOwn) {
    EXPECT_TRUE(fs::exists(out / othersName)) << "another user's temporary was removed";
  }
  EXPECT_TRUE(fs::exists(out / "vemo09_y.csv"));
}

}  // namespace
