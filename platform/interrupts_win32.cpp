#include <windows.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/interrupts.h"
#include "platform/live_temporaries.h"

namespace {

// Runs on a thread of its own, so it may do what any code does.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) {
    return FALSE;
  }
  if (NoteInterrupt(SIGINT)) {
    // A closing console ends the process some seconds after this event whatever the handler
    // does, maybe before the workers are done: the temporaries named so far go now (each is
    // opened for deletion while written), and the workers' own discarding does the rest.
    if (event == CTRL_CLOSE_EVENT) {
      RemoveLiveTemporaries();
      // Returning would let the console end the process before the main thread does.
      Sleep(INFINITE);
    }
    // The workers discard their outputs and the main thread ends the process (EndInterrupts).
    // A handler that went on running would hold the list of handlers, which EndInterrupts waits
    // for.
    return TRUE;
  }
  // Asked again: end now.
  NoteEndingAtOnce();
  RemoveLiveTemporaries();
  // The exit status of a console program ended by Ctrl+C.
  ExitProcess(STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

void RemoveTemporaryNamed(const LiveDirectory& directory, const TezChar* name) {
  // The temporaries are opened with FILE_SHARE_DELETE: one still being written goes once its
  // handle closes, at the latest when the process ends.
  const std::filesystem::path path = std::filesystem::path(directory.path) / name;
  DeleteFileW(path.c_str());
}

void CatchInterrupts() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  std::atexit(RemoveLiveTemporaries);
}

bool Interrupted() {
  return InterruptSignal() != 0;
}

void EndInterrupts() {
  // Asked before the handler is taken away, which waits while one is running: the one of a
  // closing console never returns.
  if (InterruptSignal() == 0) {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
  }
  if (InterruptSignal() != 0) {
    RemoveLiveTemporaries();
    ExitProcess(STATUS_CONTROL_C_EXIT);
  }
}

void AwaitEndWhenEndingAtOnce() {
  if (EndingAtOnce()) {
    Sleep(INFINITE);
  }
}
