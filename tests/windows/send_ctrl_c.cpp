// Sends Ctrl+C to the console of the process whose id is the first argument, as the key pressed
// at that console would: every process on it gets CTRL_C_EVENT. The second argument, when given,
// is how many times, 50 ms apart. Exits with 0 when every event was sent.
#include <windows.h>

#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 2) {
    return 2;
  }
  const auto process = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
  const int times = argc > 2 ? std::atoi(argv[2]) : 1;
  FreeConsole();
  if (AttachConsole(process) == 0) {
    return 1;
  }
  // This helper is on that console now too: the events are not for it.
  SetConsoleCtrlHandler(nullptr, TRUE);
  bool sent = true;
  for (int i = 0; i < times; ++i) {
    if (i > 0) {
      Sleep(50);
    }
    sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0 && sent;
  }
  return sent ? 0 : 1;
}
