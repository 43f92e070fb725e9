// The Escape wait on a POSIX system: the keys are bytes read from the controlling terminal, which
// is taken for the wait (terminal_wait_mode.h) and given back after it.
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "dialogue/console.h"
#include "dialogue/escape_sequence.h"
#include "dialogue/escape_wait.h"
#include "dialogue/terminal_wait_mode.h"

namespace {

constexpr int kEscapeByte = 0x1B;
constexpr unsigned kPollMilliseconds = 5;

// `context` points at the descriptor of the controlling terminal, watched whatever standard input
// is.
int NextTerminalByte(void* context, unsigned waitMilliseconds) {
  const int terminal = *static_cast<const int*>(context);
  pollfd watch{terminal, POLLIN, 0};
  int ready = 0;
  do {
    ready = poll(&watch, 1, static_cast<int>(waitMilliseconds));
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) {
    return kKeyNone;
  }
  if (ready < 0 || (watch.revents & POLLIN) == 0) {
    return kKeyGone;
  }
  unsigned char byte = 0;
  const ssize_t got = read(terminal, &byte, 1);
  if (got == 1) {
    return byte;
  }
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
    return kKeyNone;
  }
  // A hung-up terminal reads as the end of input.
  return kKeyGone;
}

// Returns the controlling terminal's descriptor, taken for the wait, or -1, having taken nothing,
// when there is no terminal to watch.
int TerminalWatchBegin() {
  const int terminal = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) {
    return -1;
  }
  if (!TerminalTake(terminal)) {
    close(terminal);
    return -1;
  }
  return terminal;
}

// True when the Escape key was pressed since the last look (the keys that send longer sequences
// beginning with the same byte do not count), or when the terminal is gone: no Escape could come
// from it any more.
bool EscapePressed(int terminal) {
  return ScanKeys(KeyBytes{NextTerminalByte, &terminal}) != KeyScan::kNoEscape;
}

void TerminalWatchEnd(int terminal) {
  TerminalGiveBack();
  close(terminal);
}

void SleepMilliseconds(unsigned milliseconds) {
  timespec pause{};
  pause.tv_sec = static_cast<time_t>(milliseconds / 1000);
  pause.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

void WaitForEscapeOnInput() {
  for (;;) {
    const int c = ConsoleReadChar();
    if (c == kConsoleEnd || c == kEscapeByte) {
      return;
    }
  }
}

}  // namespace

void WaitForEscape() {
  const int terminal = TerminalWatchBegin();
  if (terminal < 0) {
    WaitForEscapeOnInput();
    return;
  }
  while (!EscapePressed(terminal)) {
    SleepMilliseconds(kPollMilliseconds);
  }
  TerminalWatchEnd(terminal);
}
