/*
 * Runs the real batch runner on ten small logs with four workers and records what its two
 * callbacks receive. One test checks that outcomes arrive in the order given although later logs
 * tend to finish first. The other checks that a want of memory, in the work or in preparing a
 * worker, fails only the log concerned.
 */
#include "batch/batch_runner.h"

#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <thread>

#include "platform/native_text.h"
#include "tests/support/program_run.h"

namespace {

// Needs no lock of its own: the runner calls `inOrder` under its lock, and `atEnd` on the calling
// thread after the workers are through.
struct Seen {
  std::vector<std::size_t> inOrder;
  std::vector<std::string> ended;  // "<name> <result> <reason> <kept>" at the end
};

std::string Ended(const LogRecord& record) {
  const LogOutcome& outcome = record.outcome;
  // The result is printed as its enum number, 0 for done and 1 for failed. An empty reason still
  // leaves its space, so log2 keeping 20 reads "log2 0  20" with two spaces.
  std::string text =
      NameBytes(record.name) + " " + std::to_string(static_cast<int>(outcome.result));
  text += " " + outcome.reason;
  if (outcome.kept.has_value()) {
    text += " " + std::to_string(std::any_cast<int>(outcome.kept));
  }
  return text;
}

// Runs `work` on the logs log0 ... log9 (odd ones missing) in the scratch directory, four at a
// time, the first logs the slowest.
int RunTen(const std::filesystem::path& directory, Seen& seen,
           const std::function<LogOutcome(BatchLog&)>& work,
           const std::function<bool(BatchWorker&)>& prepare = {}) {
  LogOptions options;
  for (int i = 0; i < 10; ++i) {
    const std::filesystem::path log = directory / ("log" + std::to_string(i));
    if (i % 2 == 0) {
      WriteBytes(log, "x");
    }
    options.logs.push_back(log.string());
  }
  options.jobs = 4;
  options.quiet = true;
  BatchCommand command;
  command.logs = &options;
  command.noMemoryForLog = "no memory for it";
  command.prepareWorker = prepare;
  command.workOnLog = [&work](BatchLog& log) {
    // log0 sleeps 20 ms and log9 only 2 ms, so later logs tend to overtake earlier ones and the
    // order seen has to come from the runner.
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * (10 - log.item)));
    return work(log);
  };
  command.inOrder = [&seen](std::size_t item, LogOutcome&, Reporter&) {
    seen.inOrder.push_back(item);
  };
  // The records refer to storage that lasts only for this call, so they are turned into strings
  // here. Having an `atEnd` also makes the runner keep each outcome until then instead of clearing
  // it once handed on.
  command.atEnd = [&seen](BatchEnd& end) {
    for (const LogRecord& record : end.records) {
      seen.ended.push_back(Ended(record));
    }
  };
  return RunBatch(command);
}

TEST(RunBatch, OutcomesInTheLogsOrderAndAtTheEnd) {
  const ScratchDirectory dir;
  Seen seen;
  const int status = RunTen(dir.path, seen, [](BatchLog& log) {
    LogOutcome outcome;
    if (log.item % 2 == 1) {
      outcome.result = LogResult::kFailed;
      outcome.reason = "gone";
    } else {
      outcome.kept = static_cast<int>(10 * log.item);
    }
    return outcome;
  });
  EXPECT_EQ(status, kExitFailure);
  EXPECT_EQ(seen.inOrder, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(seen.ended,
            (std::vector<std::string>{"log0 0  0", "log1 1 gone", "log2 0  20", "log3 1 gone",
                                      "log4 0  40", "log5 1 gone", "log6 0  60", "log7 1 gone",
                                      "log8 0  80", "log9 1 gone"}));
}

TEST(RunBatch, AWantOfMemoryFailsItsLogAndTheCallGoesOn) {
  const ScratchDirectory dir;
  {
    SCOPED_TRACE("thrown by the work on a log");
    Seen seen;
    RunTen(dir.path, seen, [](BatchLog& log) -> LogOutcome {
      if (log.item == 4) {
        throw std::bad_alloc();
      }
      return {};
    });
    ASSERT_EQ(seen.ended.size(), 10U);
    // log3 has no file, yet it is done: the work given here never opens its log.
    EXPECT_EQ(seen.ended[3], "log3 0 ");
    // The thrown exception becomes a failure without a reason, and the runner puts in the
    // command's `noMemoryForLog` before the end sees it.
    EXPECT_EQ(seen.ended[4], "log4 1 no memory for it");
    EXPECT_EQ(seen.ended[5], "log5 0 ");
  }
  {
    SCOPED_TRACE("no memory for a worker");
    Seen seen;
    // Atomic because workers prepare themselves on their own threads, possibly at once.
    std::atomic<int> calls{0};
    const int status = RunTen(
        dir.path, seen, [](BatchLog&) { return LogOutcome{}; },
        [&calls](BatchWorker&) { return calls.fetch_add(1) % 2 == 1; });
    EXPECT_EQ(status, kExitFailure);
    ASSERT_EQ(seen.ended.size(), 10U);
    int failed = 0;
    for (const std::string& line : seen.ended) {
      failed += line.ends_with(" 1 no memory for it") ? 1 : 0;
    }
    // Each worker that could not be prepared failed its log and tried again at its next one: the
    // even calls (the first is call 0) fail.
    EXPECT_EQ(failed, (calls.load() + 1) / 2);
    // Call 0 fails whichever worker makes it, so there is at least one failure.
    EXPECT_GT(failed, 0);
  }
}

}  // namespace
