#include <windows.h>

#include "key_state.h"

// The key state means something only where an operator can press keys for this program: it has a
// console (whatever its standard input is) and runs on the interactive window station. A process
// started without a console, or from a service, has no keyboard to wait for.
bool EscapeKeyBegin() {
  const HANDLE console = CreateFileW(L"CONIN$", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (console == INVALID_HANDLE_VALUE) {
    return false;
  }
  CloseHandle(console);
  USEROBJECTFLAGS flags{};
  if (GetUserObjectInformationW(GetProcessWindowStation(), UOI_FLAGS, &flags, sizeof flags,
                                nullptr) == 0) {
    return false;
  }
  return (flags.dwFlags & WSF_VISIBLE) != 0;
}

bool EscapeKeyDown() {
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

void EscapeKeyEnd() {}

void SleepMilliseconds(unsigned milliseconds) {
  Sleep(milliseconds);
}
