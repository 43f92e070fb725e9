// Presses the Escape key once, as a keyboard would: down, held for about 200 ms, up. The key goes
// to the desktop's input, where GetAsyncKeyState of every program on it sees it. Exits with 0
// when both key events were sent.
#include <windows.h>

namespace {

bool SendEscape(DWORD flags) {
  INPUT key{};
  key.type = INPUT_KEYBOARD;
  key.ki.wVk = VK_ESCAPE;
  key.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC));
  key.ki.dwFlags = flags;
  return SendInput(1, &key, sizeof key) == 1;
}

}  // namespace

int main() {
  const bool down = SendEscape(0);
  Sleep(200);
  const bool up = SendEscape(KEYEVENTF_KEYUP);
  return down && up ? 0 : 1;
}
