// The Escape wait on Windows: the key's state on the desktop's keyboard, looked at every few
// milliseconds.
#include <windows.h>

#include "dialogue/console.h"
#include "dialogue/escape_wait.h"

namespace {

constexpr int kEscapeCharacter = 0x1B;
constexpr DWORD kPollMilliseconds = 5;

// The key state means something only where an operator can press keys for this program: it has a
// console (whatever its standard input is) and runs on the interactive window station. A process
// started without a console, or from a service, has no keyboard to wait for.
bool KeyboardToWatch() {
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

bool EscapeDown() {
  return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

void WaitForEscapeOnInput() {
  for (;;) {
    const int c = ConsoleReadChar();
    if (c == kConsoleEnd || c == kEscapeCharacter) {
      return;
    }
  }
}

}  // namespace

void WaitForEscape() {
  if (!KeyboardToWatch()) {
    WaitForEscapeOnInput();
    return;
  }
  while (!EscapeDown()) {
    Sleep(kPollMilliseconds);
  }
}
