#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <iterator>

#include "terminal_mode.h"

namespace {

// The signals whose default action ends the program and that a terminal or its user sends.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
constexpr std::size_t kEndingSignalCount = std::size(kEndingSignals);

// Read by the signal handler: set only while `savedSettings` of `takenTerminal` are to come back.
volatile sig_atomic_t terminalTaken = 0;
int takenTerminal = -1;
termios savedSettings{};

struct sigaction replacedActions[kEndingSignalCount];
bool replaced[kEndingSignalCount];

// Async-signal-safe. Nothing is left to tell a failure to, so it goes unreported.
void PutSettingsBack() {
  if (terminalTaken != 0) {
    tcsetattr(takenTerminal, TCSANOW, &savedSettings);
    terminalTaken = 0;
  }
}

void EndBySignal(int number) {
  PutSettingsBack();
  // SA_RESETHAND has brought back the default action and SA_NODEFER lets it act at once.
  raise(number);
}

void PutSettingsBackAtExit() {
  PutSettingsBack();
}

void ReplaceSignalActions() {
  struct sigaction ending {};
  ending.sa_handler = EndBySignal;
  ending.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&ending.sa_mask);
  // With SIGTTOU blocked, a program put in the background can still restore its terminal
  // instead of being stopped inside the handler.
  sigaddset(&ending.sa_mask, SIGTTOU);
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    replaced[i] = false;
    if (sigaction(kEndingSignals[i], nullptr, &replacedActions[i]) != 0) {
      continue;
    }
    // An ignored signal (nohup) stays ignored: it would not have ended the program.
    if (replacedActions[i].sa_handler == SIG_IGN) {
      continue;
    }
    replaced[i] = sigaction(kEndingSignals[i], &ending, nullptr) == 0;
  }
}

void PutSignalActionsBack() {
  for (std::size_t i = 0; i < kEndingSignalCount; ++i) {
    if (replaced[i]) {
      sigaction(kEndingSignals[i], &replacedActions[i], nullptr);
      replaced[i] = false;
    }
  }
}

}  // namespace

termios EscapeWaitMode(const termios& saved) {
  termios mode = saved;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  return mode;
}

bool TerminalTake(int fd) {
  static bool exitHandlerSet = false;
  termios current{};
  if (terminalTaken != 0 || tcgetattr(fd, &current) != 0) {
    return false;
  }
  if (!exitHandlerSet) {
    exitHandlerSet = std::atexit(PutSettingsBackAtExit) == 0;
  }
  const termios waitMode = EscapeWaitMode(current);
  takenTerminal = fd;
  savedSettings = current;
  ReplaceSignalActions();
  terminalTaken = 1;
  // TCSANOW rather than TCSAFLUSH: an Escape typed before the wait must still be read.
  if (tcsetattr(fd, TCSANOW, &waitMode) != 0) {
    terminalTaken = 0;
    PutSignalActionsBack();
    return false;
  }
  return true;
}

void TerminalGiveBack() {
  PutSettingsBack();
  PutSignalActionsBack();
}
