/*
 * Runs WriteAll on real descriptors: a pipe whose writes a timer keeps interrupting, then
 * descriptors whose writes fail with known errors.
 */
#include "platform/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace {

// Empty but needed: by default SIGALRM ends the process, and an ignored signal would interrupt
// nothing.
void OnAlarm(int) {}

// A write cut short by signals, into a pipe read slowly: every byte arrives, in order.
TEST(WriteAll, GoesOnAfterShortAndInterruptedWrites) {
  struct sigaction action {};
  action.sa_handler = OnAlarm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the writes are interrupted
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGALRM, &action, &before), 0);
  const itimerval often{{0, 200}, {0, 200}};
  ASSERT_EQ(setitimer(ITIMER_REAL, &often, nullptr), 0);

  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  // 8 MiB is more than a pipe holds by default, so the writer has to wait for the reader.
  std::string bytes(8 << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The pattern repeats every 251 bytes, so a lost or doubled piece of, say, 1000 bytes shifts
    // it and shows.
    bytes[i] = static_cast<char>(i * 7 % 251);
  }
  std::string got;
  std::thread reader([&] {
    char buffer[1000];
    for (;;) {
      const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
      // The alarm may reach this thread too, so an interrupted read is tried again.
      if (n == 0 || (n < 0 && errno != EINTR)) {
        return;
      }
      if (n > 0) {
        got.append(buffer, static_cast<std::size_t>(n));
      }
    }
  });
  const int error = WriteAll(pipeEnds[1], bytes);
  // The reader sees the end only once the write end is closed; joining before that would wait
  // forever.
  close(pipeEnds[1]);
  reader.join();
  close(pipeEnds[0]);
  // A zero timer disarms the alarm before the former handler returns, under which a late alarm
  // could end the process.
  const itimerval never{};
  setitimer(ITIMER_REAL, &never, nullptr);
  sigaction(SIGALRM, &before, nullptr);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(got == bytes) << got.size() << " of " << bytes.size() << " bytes";
}

TEST(WriteAll, ReturnsTheErrorOfTheWriteThatFailed) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) {
    GTEST_SKIP() << "no /dev/full";
  }
  EXPECT_EQ(WriteAll(full, "abc"), ENOSPC);
  close(full);
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  close(pipeEnds[0]);
  // Writing to a pipe without a reader raises SIGPIPE, which must be ignored for EPIPE to be
  // returned.
  const auto previous = signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(WriteAll(pipeEnds[1], "abc"), EPIPE);
  signal(SIGPIPE, previous);
  close(pipeEnds[1]);
  EXPECT_EQ(WriteAll(-1, "abc"), EBADF);
  // With no bytes the loop is not entered, so the bad descriptor goes unnoticed.
  EXPECT_EQ(WriteAll(-1, ""), 0);
}

}  // namespace
