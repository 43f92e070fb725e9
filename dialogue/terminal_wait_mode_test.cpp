#include "dialogue/terminal_wait_mode.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace {

void ExpectSameSettings(const termios& got, const termios& want) {
  EXPECT_EQ(got.c_iflag, want.c_iflag);
  EXPECT_EQ(got.c_oflag, want.c_oflag);
  EXPECT_EQ(got.c_cflag, want.c_cflag);
  EXPECT_EQ(got.c_lflag, want.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i) {
    EXPECT_EQ(got.c_cc[i], want.c_cc[i]) << "c_cc[" << i << "]";
  }
}

// A pseudo-terminal with settings no terminal starts with, so that giving back anything but the
// saved settings shows.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      return;
    }
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (terminal < 0 || tcgetattr(terminal, &settings) != 0) {
      return;
    }
    settings.c_iflag &= ~static_cast<tcflag_t>(IXON);
    settings.c_lflag |= ECHOCTL;
    settings.c_cc[VMIN] = 3;
    settings.c_cc[VTIME] = 7;
    tcsetattr(terminal, TCSANOW, &settings);
    tcgetattr(terminal, &settings);
  }
  ~Pty() {
    close(terminal);
    close(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  int master = -1;
  int terminal = -1;
  termios settings{};
};

void (*HandlerOf(int number))(int) {
  struct sigaction action {};
  sigaction(number, nullptr, &action);
  return action.sa_handler;
}

TEST(TerminalTake, HoldsTheWaitModeAndGivesBackTheSavedSettingsAndSignalActions) {
  const Pty pty;
  ASSERT_GE(pty.terminal, 0) << "no pseudo-terminal";
  // An ignored signal would not have ended the program, so it is left ignored.
  signal(SIGHUP, SIG_IGN);

  ASSERT_TRUE(TerminalTake(pty.terminal));
  // The wait mode, as the keyboard finds it: a key is read at once, without a line end, and not
  // echoed, and a read with nothing typed returns at once (the pty asked for 3 bytes or 0.7 s).
  ASSERT_EQ(write(pty.master, "q", 1), 1);
  char key = 0;
  EXPECT_EQ(read(pty.terminal, &key, 1), 1);
  EXPECT_EQ(key, 'q');
  EXPECT_EQ(read(pty.terminal, &key, 1), 0);
  const int masterFlags = fcntl(pty.master, F_GETFL);
  fcntl(pty.master, F_SETFL, masterFlags | O_NONBLOCK);
  char echoed = 0;
  EXPECT_EQ(read(pty.master, &echoed, 1), -1) << "echoed " << echoed;
  fcntl(pty.master, F_SETFL, masterFlags);
  // The rest stays as it was, Ctrl+C's SIGINT among it.
  termios during{};
  ASSERT_EQ(tcgetattr(pty.terminal, &during), 0);
  EXPECT_EQ(during.c_iflag, pty.settings.c_iflag);
  EXPECT_EQ(during.c_oflag, pty.settings.c_oflag);
  EXPECT_EQ(during.c_cflag, pty.settings.c_cflag);
  EXPECT_EQ(during.c_lflag | ICANON | ECHO, pty.settings.c_lflag);
  EXPECT_NE(during.c_lflag & ISIG, 0U);
  EXPECT_EQ(during.c_cc[VINTR], pty.settings.c_cc[VINTR]);
  EXPECT_EQ(during.c_cc[VSUSP], pty.settings.c_cc[VSUSP]);
  EXPECT_FALSE(TerminalTake(pty.terminal)) << "a second take would lose the saved settings";
  for (const int number : {SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT}) {
    EXPECT_NE(HandlerOf(number), SIG_DFL) << number;
  }
  EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);

  TerminalGiveBack();
  termios after{};
  ASSERT_EQ(tcgetattr(pty.terminal, &after), 0);
  ExpectSameSettings(after, pty.settings);
  for (const int number : {SIGINT, SIGQUIT, SIGTERM, SIGTSTP, SIGCONT}) {
    EXPECT_EQ(HandlerOf(number), SIG_DFL) << number;
  }
  EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
  signal(SIGHUP, SIG_DFL);

  // Giving back twice must not put stale settings over newer ones.
  termios changed = pty.settings;
  changed.c_cc[VTIME] = 9;
  ASSERT_EQ(tcsetattr(pty.terminal, TCSANOW, &changed), 0);
  TerminalGiveBack();
  ASSERT_EQ(tcgetattr(pty.terminal, &after), 0);
  EXPECT_EQ(after.c_cc[VTIME], 9);
}

TEST(TerminalTake, RefusesWhatIsNotATerminal) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  EXPECT_FALSE(TerminalTake(ends[0]));
  EXPECT_EQ(HandlerOf(SIGINT), SIG_DFL);
  TerminalGiveBack();
  close(ends[0]);
  close(ends[1]);
}

}  // namespace
