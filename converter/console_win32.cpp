#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>

#include "console.h"

void ConsoleBegin() {}

void ConsoleWrite(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

int ConsoleReadChar() {
  const std::wint_t c = std::getwc(stdin);
  return c == WEOF ? kConsoleEnd : static_cast<int>(c);
}

void ConsoleUnreadChar(int c) {
  if (c != kConsoleEnd) {
    std::ungetwc(static_cast<std::wint_t>(c), stdin);
  }
}
