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

void ConsoleWrite(std::string_view text) {
  const char* next = text.data();
  std::size_t left = text.size();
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

int ConsoleReadChar() {
  const int c = std::getc(stdin);
  return c == EOF ? kConsoleEnd : c;
}

void ConsoleUnreadChar(int c) {
  if (c != kConsoleEnd) {
    std::ungetc(c, stdin);
  }
}
