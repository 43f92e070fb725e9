#include <unistd.h>

#include <cerrno>

#include "error_stream.h"

bool ErrorStreamIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

void WriteErrorText(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}
