/*
 * Fills gaps among descriptors 0 to 2, and turns the file size signal into a write error.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/standard_streams.h"

void HoldClosedStandardStreams(ClosedStreamHold hold) {
  // Goes upward, so that lower gaps are already filled when open takes the lowest free descriptor.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int mode = hold == ClosedStreamHold::kQuiet ? O_RDWR
                       : fd == STDIN_FILENO             ? O_WRONLY
                                                        : O_RDONLY;
      // The lowest free descriptor, which is this one.
      static_cast<void>(open("/dev/null", mode));
    }
  }
}

void FailWritesPastFileSizeLimit() {
  // With the signal ignored, such a write returns -1 with EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
}
