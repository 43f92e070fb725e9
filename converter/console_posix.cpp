#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "console.h"

void ConsoleBegin() {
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
