#include <errno.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>

#include "dialogue/terminal_wait_mode.h"

namespace {

// Ctrl+Z and fg: the terminal is the shell's while the program is stopped.
constexpr int kStopSignal = SIGTSTP;
constexpr int kContinueSignal = SIGCONT;
// The signals that end the program by default and that a terminal or its user sends, then the
// two of stopping and continuing.
constexpr int kHandledSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, kStopSignal, kContinueSignal};
constexpr std::size_t kHandledSignalCount = std::size(kHandledSignals);

// Shared with the signal handlers. `terminalTaken`: the signal actions are ours and
// `savedSettings` are to come back; `waitModeOn`: the terminal is in `waitSettings` now.
volatile sig_atomic_t terminalTaken = 0;
volatile sig_atomic_t waitModeOn = 0;
int takenTerminal = -1;
termios savedSettings{};
termios waitSettings{};

struct sigaction replacedActions[kHandledSignalCount];
bool replaced[kHandledSignalCount];

// The handlers below are async-signal-safe and keep errno. There is nothing left to tell a
// failure of the terminal to, so failures go unreported.

void PutSettingsBack() {
  if (waitModeOn != 0) {
    tcsetattr(takenTerminal, TCSANOW, &savedSettings);
    waitModeOn = 0;
  }
}

// Only in the foreground: a program continued in the background must not change the settings
// under whatever now has the terminal.
void PutWaitModeOn() {
  if (terminalTaken != 0 && tcgetpgrp(takenTerminal) == getpgrp()) {
    tcsetattr(takenTerminal, TCSANOW, &waitSettings);
    waitModeOn = 1;
  }
}

void OnStop(int number);
void OnContinue(int number);
void EndBySignal(int number);

struct sigaction OurAction(int number) {
  struct sigaction ours {};
  sigemptyset(&ours.sa_mask);
  // With SIGTTOU blocked, a program in the background can still set its terminal instead of
  // being stopped inside a handler.
  sigaddset(&ours.sa_mask, SIGTTOU);
  if (number == kContinueSignal) {
    ours.sa_handler = OnContinue;
    ours.sa_flags = SA_RESTART;
  } else {
    // SA_RESETHAND brings back the default action and SA_NODEFER lets a raise in the handler
    // act at once.
    ours.sa_handler = number == kStopSignal ? OnStop : EndBySignal;
    ours.sa_flags = SA_RESETHAND | SA_NODEFER;
  }
  return ours;
}

void EndBySignal(int number) {
  // The raise can return before the default action ends the program, as under ThreadSanitizer,
  // which defers signals.
  const int savedErrno = errno;
  PutSettingsBack();
  raise(number);
  errno = savedErrno;
}

void OnStop(int number) {
  const int savedErrno = errno;
  PutSettingsBack();
  // The default action stops the program here, or does nothing when no shell could continue it.
  raise(number);
  PutWaitModeOn();
  const struct sigaction again = OurAction(number);
  sigaction(number, &again, nullptr);
  errno = savedErrno;
}

void OnContinue(int) {
  const int savedErrno = errno;
  PutWaitModeOn();
  errno = savedErrno;
}

void ReplaceSignalActions() {
  for (std::size_t i = 0; i < kHandledSignalCount; ++i) {
    const int number = kHandledSignals[i];
    replaced[i] = false;
    if (sigaction(number, nullptr, &replacedActions[i]) != 0) {
      continue;
    }
    // An ignored signal (nohup) stays ignored: it would neither have ended nor stopped the
    // program.
    if (replacedActions[i].sa_handler == SIG_IGN) {
      continue;
    }
    const struct sigaction ours = OurAction(number);
    replaced[i] = sigaction(number, &ours, nullptr) == 0;
  }
}

void PutSignalActionsBack() {
  for (std::size_t i = 0; i < kHandledSignalCount; ++i) {
    if (replaced[i]) {
      sigaction(kHandledSignals[i], &replacedActions[i], nullptr);
      replaced[i] = false;
    }
  }
}

}  // namespace

namespace {

// No line editing and no echo, reads that return at once; everything else, such as Ctrl+C
// sending SIGINT, as in `saved`.
termios EscapeWaitMode(const termios& saved) {
  termios mode = saved;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace

bool TerminalTake(int fd) {
  static bool exitHandlerSet = false;
  termios current{};
  if (terminalTaken != 0 || tcgetattr(fd, &current) != 0) {
    return false;
  }
  if (!exitHandlerSet) {
    exitHandlerSet = std::atexit(PutSettingsBack) == 0;
  }
  takenTerminal = fd;
  savedSettings = current;
  waitSettings = EscapeWaitMode(current);
  ReplaceSignalActions();
  terminalTaken = 1;
  waitModeOn = 1;
  // TCSANOW rather than TCSAFLUSH: an Escape typed before the wait must still be read.
  if (tcsetattr(fd, TCSANOW, &waitSettings) != 0) {
    waitModeOn = 0;
    terminalTaken = 0;
    PutSignalActionsBack();
    return false;
  }
  return true;
}

void TerminalGiveBack() {
  PutSettingsBack();
  terminalTaken = 0;
  PutSignalActionsBack();
}
