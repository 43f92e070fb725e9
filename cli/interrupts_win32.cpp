#include <windows.h>

#include <cstdlib>

#include "interrupts.h"
#include "live_temporaries.h"

namespace {

// Runs on a thread of its own, so it may do what any code does.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  RemoveLiveTemporaries();
  // The exit status of a console program ended by Ctrl+C.
  ExitProcess(STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

void RemoveTemporaryNamed(const LiveDirectory& directory, const TezChar* name) {
  // The temporaries are opened with FILE_SHARE_DELETE: one still being written goes once its
  // handle closes, at the latest when the process ends.
  const TezString path = directory.path + L"\\" + name;
  DeleteFileW(path.c_str());
}

void CatchInterrupts() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  std::atexit(RemoveLiveTemporaries);
}
