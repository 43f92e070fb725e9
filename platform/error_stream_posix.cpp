/*
 * Tells whether standard error is a terminal and writes text to its descriptor.
 */
#include <unistd.h>

#include "platform/error_stream.h"
#include "platform/write_all.h"

bool ErrorStreamIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

void WriteErrorText(std::string_view text) {
  static_cast<void>(WriteAll(STDERR_FILENO, text));
}
