/*
 * Polls the Escape key every 5 ms between EscapeKeyBegin and EscapeKeyEnd, or, when the watch
 * cannot start, blocks on console characters until ESC or the end.
 */
#include "escape_wait.h"

#include "console.h"
#include "key_state.h"

namespace {

constexpr int kEscape = 0x1B;
constexpr unsigned kPollMilliseconds = 5;

void WaitForEscapeOnInput() {
  for (;;) {
    const int c = ConsoleReadChar();
    if (c == kConsoleEnd || c == kEscape) {
      return;
    }
  }
}

}  // namespace

void WaitForEscape() {
  if (!EscapeKeyBegin()) {
    WaitForEscapeOnInput();
    return;
  }
  while (!EscapeKeyDown()) {
    SleepMilliseconds(kPollMilliseconds);
  }
  EscapeKeyEnd();
}
