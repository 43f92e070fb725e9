#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/interrupts.h"
#include "platform/live_temporaries.h"

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

void SetDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void OnInterrupt(int signal) {
  if (NoteInterrupt(signal)) {
    return;
  }
  // Asked again: end now, with what can be removed from here. The interrupted code may still
  // read errno before the end comes, so it is given back as it was.
  const int interruptedError = errno;
  NoteEndingAtOnce();
  RemoveLiveTemporaries();
  SetDefaultAction(signal);
  // The signal stays blocked until this handler returns, and then ends the program.
  raise(signal);
  errno = interruptedError;
}

}  // namespace

void RemoveTemporaryNamed(const LiveDirectory& directory, const TezChar* name) {
  unlinkat(static_cast<int>(directory.handle), name, 0);
}

void CatchInterrupts() {
  for (const int signal : kEndingSignals) {
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    // A signal ignored from the start (nohup, a background job) stays ignored.
    if (before.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
  }
  std::atexit(RemoveLiveTemporaries);
}

bool Interrupted() {
  return InterruptSignal() != 0;
}

void EndInterrupts() {
  // A signal from now on ends the program at once: no worker has a temporary any more.
  for (const int signal : kEndingSignals) {
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    if (before.sa_handler == OnInterrupt) {
      SetDefaultAction(signal);
    }
  }
  const int signal = InterruptSignal();
  if (signal != 0) {
    RemoveLiveTemporaries();
    raise(signal);
    // Only a signal whose default is to go on comes back here; none of the ending ones does.
    std::_Exit(128 + signal);
  }
}

void AwaitEndWhenEndingAtOnce() {
  if (!EndingAtOnce()) {
    return;
  }
  for (;;) {
    pause();
  }
}
