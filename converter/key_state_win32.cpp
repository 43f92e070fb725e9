#include <windows.h>

#include "key_state.h"

bool EscapeKeyBegin() {
  return true;
}

bool EscapeKeyDown() {
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

void EscapeKeyEnd() {}

void SleepMilliseconds(unsigned milliseconds) {
  Sleep(milliseconds);
}
