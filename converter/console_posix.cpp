#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "console.h"

void ConsoleBegin() {
  // A standard descriptor that is closed would be handed to the next file opened, and the console
  // texts would be written into the log or an output file: hold its place with /dev/null.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // The lowest free descriptor, which is this one.
      static_cast<void>(open("/dev/null", O_RDWR));
    }
  }
  // The output files are the result of a run; a reader of standard output that goes away must
  // not kill the run before they are written.
  std::signal(SIGPIPE, SIG_IGN);
}

namespace {

// Writes what a first write left of a text, waiting out interruptions.
void WriteRest(const char* next, std::size_t left) {
  while (left > 0) {
    const ssize_t written = ::write(STDOUT_FILENO, next, left);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void ConsoleWrite(std::string_view text) {
  // Almost every text goes out in its first write; the rest, once per progress line, costs.
  const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
  if (written != static_cast<ssize_t>(text.size())) {
    const std::size_t done = written < 0 ? 0 : static_cast<std::size_t>(written);
    WriteRest(text.data() + done, text.size() - done);
  }
}

int ConsoleReadChar() {
  const int c = std::getc(stdin);
  return c == EOF ? kConsoleEnd : c;
}

void ConsoleUnreadChar(int c) {
  if (c != kConsoleEnd) {
    std::ungetc(c, stdin);
  }
}
