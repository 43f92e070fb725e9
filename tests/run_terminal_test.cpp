// Runs of the whole program on a terminal, where the Escape wait reads the keys themselves.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/log_fixture.h"
#include "tests/support/program_run.h"
#include "tests/support/terminal_run.h"

namespace {

using std::chrono::milliseconds;

// Generous, for a loaded machine and the sanitizers; the polls end as soon as the event comes.
constexpr Limit kRunLimit = milliseconds(60000);
constexpr Limit kEventLimit = milliseconds(10000);
// How long a program that should go on waiting is watched after it read the keys: longer than
// any sensible wait for the rest of an ESC sequence.
constexpr Limit kStillWaiting = milliseconds(600);

// Under ThreadSanitizer, whose signal handling stands between the program's handlers and the
// system, the stop that the SIGTSTP handler raises does not stop the program, and now and then an
// ending signal raised again by its handler is held back past any limit. The single-threaded wait
// has nothing for it to check; the other builds run these tests.
#if defined(__SANITIZE_THREAD__)
constexpr bool kRaisedSignalsAct = false;
#else
constexpr bool kRaisedSignalsAct = true;
#endif

// The terminal turns each line end into CR LF.
const std::string kDoneOnScreen = "Press <ESC> to stop...\r\n";
const std::string kOpenFailedOnScreen = "failed to open file! \r\n";

void ExpectSettingsAsBefore(const TerminalRun& run) {
  bool ok = false;
  const termios after = SettingsNow(run, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(SettingsDifference(after, run.before), "");
}

// Watches the program for kStillWaiting after it read what was typed; it must not end.
void ExpectStillWaiting(TerminalRun& run) {
  EXPECT_TRUE(TypedIsReadWithin(run, kEventLimit)) << "the wait does not read the terminal";
  EXPECT_FALSE(EndsWithin(run, kStillWaiting)) << "the wait ended without Escape";
}

// A lone Escape, with nothing after it, ends the wait; how soon is checked on a clock of the
// test's own, with the key scan alone (escape_sequence_test.cpp), not on a loaded machine's.
void ExpectEscapeEndsIt(TerminalRun& run) {
  ASSERT_TRUE(Type(run, "\x1b"));
  ASSERT_TRUE(EndsWithin(run, kEventLimit));
  ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
}

// Starts the program on a terminal with answers that end in the wait at once (a missing log), and
// returns whether it got there.
bool StartWaiting(TerminalRun& run, const std::filesystem::path& dir,
                  const TerminalOptions& options) {
  return StartOnTerminal(run, dir, options) && Type(run, "missing.txt 0 3\n") &&
         InWaitModeWithin(run, kEventLimit);
}

TEST(TerminalWait, OnlyALoneEscapeEndsTheWaitAndTheTerminalIsGivenBack) {
  const ScratchDirectory dir;
  WriteBytes(dir.path / kLogName, PositionLog());
  TerminalRun run;
  ASSERT_TRUE(StartOnTerminal(run, dir.path, {})) << "no pseudo-terminal";
  for (const std::string& answer : {kLogName, std::string("1"), std::string("3")}) {
    ASSERT_TRUE(ShowsWithin(run, ": \r\n", run.screen.size(), kEventLimit)) << run.screen;
    ASSERT_TRUE(Type(run, answer + "\n"));
  }
  ASSERT_TRUE(ShowsWithin(run, kDoneOnScreen, 0, kRunLimit)) << run.screen.substr(0, 400);
  ASSERT_TRUE(InWaitModeWithin(run, kEventLimit));
  const std::size_t waitBegan = run.screen.size();

  ASSERT_TRUE(Type(run, "q"));
  ExpectStillWaiting(run);
  ASSERT_TRUE(Type(run, "\x1b[A"));
  ExpectStillWaiting(run);
  ASSERT_TRUE(Type(run, "\x1b[1;5D\x1bOP"));
  ExpectStillWaiting(run);
  EXPECT_EQ(run.screen.substr(waitBegan), "") << "keys are echoed during the wait";

  ExpectEscapeEndsIt(run);
  ExpectSettingsAsBefore(run);
  // The answers were read from the terminal: module 1, channel 3 of the log named for id 0.
  EXPECT_EQ(ReadBytes(dir.path / ("module0_ch3_raw_" + kLogName)),
            ExpectedRawFile(CountsOf(PositionLog(), 15)));
}

TEST(TerminalWait, TheWaitWatchesTheTerminalWhenInputIsAFile) {
  const ScratchDirectory dir;
  WriteBytes(dir.path / "answers", "missing.txt 0 3\n\x1b");
  TerminalRun run;
  ASSERT_TRUE(StartOnTerminal(run, dir.path, {dir.path / "answers"})) << "no pseudo-terminal";
  ASSERT_TRUE(ShowsWithin(run, kOpenFailedOnScreen, 0, kEventLimit)) << run.screen;
  ASSERT_TRUE(InWaitModeWithin(run, kEventLimit));
  // The ESC byte and the end of the file do not end the wait: only the terminal counts.
  EXPECT_FALSE(EndsWithin(run, kStillWaiting));
  ExpectEscapeEndsIt(run);
  ExpectSettingsAsBefore(run);
}

TEST(TerminalWait, AnEscapeTypedBeforeTheWaitEndsItAtOnce) {
  const ScratchDirectory dir;
  TerminalRun run;
  ASSERT_TRUE(StartOnTerminal(run, dir.path, {})) << "no pseudo-terminal";
  // Typed ahead in one go: the ESC waits in the terminal's unfinished line.
  ASSERT_TRUE(Type(run, "missing.txt 0 3\n\x1b"));
  ASSERT_TRUE(EndsWithin(run, kEventLimit)) << run.screen;
  ASSERT_TRUE(WIFEXITED(run.status));
  EXPECT_EQ(WEXITSTATUS(run.status), 0);
  EXPECT_NE(run.screen.find(kOpenFailedOnScreen), std::string::npos) << run.screen;
  ExpectSettingsAsBefore(run);
}

TEST(TerminalWait, ASignalDuringTheWaitGivesTheTerminalBackAndEndsTheProgramAsItWould) {
  if (!kRaisedSignalsAct) {
    GTEST_SKIP()
        << "a signal raised in a signal handler may be held back in a ThreadSanitizer build";
  }
  struct Case {
    const char* label;
    const char* typed;  // keys that send the signal; null to send it with kill
    int signal;
  };
  const Case cases[] = {
      {"Ctrl+C", "\x03", SIGINT},
      {"Ctrl+\\", "\x1c", SIGQUIT},
      {"SIGTERM", nullptr, SIGTERM},
      {"SIGHUP", nullptr, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const ScratchDirectory dir;
    TerminalRun run;
    ASSERT_TRUE(StartWaiting(run, dir.path, {})) << run.screen;
    if (c.typed != nullptr) {
      ASSERT_TRUE(Type(run, c.typed));
    } else {
      ASSERT_EQ(kill(run.child, c.signal), 0);
    }
    ASSERT_TRUE(EndsWithin(run, kEventLimit));
    ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
    EXPECT_EQ(WTERMSIG(run.status), c.signal);
    ExpectSettingsAsBefore(run);
  }
}

TEST(TerminalWait, CtrlZGivesTheTerminalBackWhileStoppedAndContinuedItIsWaitingAgain) {
  if (!kRaisedSignalsAct) {
    GTEST_SKIP() << "a stop raised in a signal handler does not stop a ThreadSanitizer build";
  }
  const ScratchDirectory dir;
  TerminalRun run;
  TerminalOptions options;
  options.asJob = true;
  ASSERT_TRUE(StartWaiting(run, dir.path, options)) << run.screen;
  ASSERT_TRUE(Type(run, "\x1a"));
  ASSERT_TRUE(StopsWithin(run, kEventLimit)) << "Ctrl+Z did not stop the program";
  ExpectSettingsAsBefore(run);
  // What a shell's fg does: the job is in the foreground still, so it only continues it.
  ASSERT_EQ(kill(run.program, SIGCONT), 0);
  ASSERT_TRUE(InWaitModeWithin(run, kEventLimit));
  ASSERT_TRUE(Type(run, "q"));
  ExpectStillWaiting(run);
  ExpectEscapeEndsIt(run);
  ExpectSettingsAsBefore(run);
}

TEST(TerminalWait, ContinuedInTheBackgroundItLeavesTheTerminalAlone) {
  const ScratchDirectory dir;
  TerminalRun run;
  TerminalOptions options;
  options.asJob = true;
  ASSERT_TRUE(StartWaiting(run, dir.path, options)) << run.screen;
  // As after Ctrl+Z: the shell has the foreground and sets the terminal its way; then bg.
  ASSERT_TRUE(GiveForegroundWithin(run, false, kEventLimit));
  ASSERT_EQ(tcsetattr(run.terminal, TCSANOW, &run.before), 0);
  ASSERT_EQ(kill(run.program, SIGCONT), 0);
  EXPECT_FALSE(EndsWithin(run, kStillWaiting));
  ExpectSettingsAsBefore(run);
  // Brought back to the foreground (fg), it is waiting again.
  ASSERT_TRUE(GiveForegroundWithin(run, true, kEventLimit));
  ASSERT_EQ(kill(run.program, SIGCONT), 0);
  ASSERT_TRUE(InWaitModeWithin(run, kEventLimit));
  ExpectEscapeEndsIt(run);
  ExpectSettingsAsBefore(run);
}

TEST(TerminalWait, TheTerminalGoingAwayEndsTheWait) {
  struct Case {
    const char* label;
    bool hangupIgnored;
  };
  for (const Case& c : {Case{"by SIGHUP", false}, Case{"under nohup, as at an Escape", true}}) {
    SCOPED_TRACE(c.label);
    const ScratchDirectory dir;
    TerminalRun run;
    TerminalOptions options;
    options.hangupIgnored = c.hangupIgnored;
    ASSERT_TRUE(StartWaiting(run, dir.path, options)) << run.screen;
    HangUp(run);
    ASSERT_TRUE(EndsWithin(run, kEventLimit));
    if (c.hangupIgnored) {
      ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
      EXPECT_EQ(WEXITSTATUS(run.status), 0);
    } else {
      ASSERT_TRUE(WIFSIGNALED(run.status)) << run.status;
      EXPECT_EQ(WTERMSIG(run.status), SIGHUP);
    }
  }
}

}  // namespace
