#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "dialogue/console.h"
#include "platform/standard_streams.h"
#include "platform/write_all.h"

void ConsoleBegin() {
  // The console texts must not go into the log or an output file that takes a closed stream's
  // descriptor.
  HoldClosedStandardStreams(ClosedStreamHold::kQuiet);
  // The output files are the result of a run; a reader of standard output that goes away must
  // not kill the run before they are written.
  std::signal(SIGPIPE, SIG_IGN);
  // An output past the file size limit is cut short as on a full disk, and the run goes on.
  FailWritesPastFileSizeLimit();
}

void ConsoleWrite(std::string_view text) {
  static_cast<void>(WriteAll(STDOUT_FILENO, text));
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
