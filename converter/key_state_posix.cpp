#include <time.h>

#include "key_state.h"

// Until the terminal is watched directly, the wait reads standard input.
bool EscapeKeyBegin() {
  return false;
}

bool EscapeKeyDown() {
  return true;
}

void EscapeKeyEnd() {}

void SleepMilliseconds(unsigned milliseconds) {
  timespec pause{};
  pause.tv_sec = static_cast<time_t>(milliseconds / 1000);
  pause.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  while (nanosleep(&pause, &pause) != 0) {
  }
}
