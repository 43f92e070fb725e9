#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "interrupts.h"
#include "live_temporaries.h"

namespace {

void OnInterrupt(int signal) {
  RemoveLiveTemporaries();
  // SA_RESETHAND has put back the default action; the signal stays blocked until this returns,
  // and then ends the program as it would have.
  raise(signal);
}

}  // namespace

void RemoveTemporaryNamed(const LiveDirectory& directory, const TezChar* name) {
  unlinkat(static_cast<int>(directory.handle), name, 0);
}

void CatchInterrupts() {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    struct sigaction before {};
    sigaction(signal, nullptr, &before);
    // A signal ignored from the start (nohup, a background job) stays ignored.
    if (before.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(signal, &action, nullptr);
  }
  // A file past RLIMIT_FSIZE is a failed write of that output, like a full disk.
  signal(SIGXFSZ, SIG_IGN);
  std::atexit(RemoveLiveTemporaries);
}
