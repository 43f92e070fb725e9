// Running the built tezconv.exe as an operator at a Windows console would: in a console of its
// own, so that it watches the keyboard, in a directory of its own, with its answers on a pipe and
// its standard output (and error) on another. Escape is pressed for real, by press_escape.exe.
#pragma once

#include <filesystem>
#include <string>

struct ConsoleRunOptions {
  std::string input;  // bytes of standard input; the pipe is closed after them
  // The text after which the program waits for Escape; empty when it must end by itself.
  std::string waitingText;
  bool console = true;  // false: started detached, with no console at all
};

struct ConsoleRunResult {
  std::string output;         // all of standard output and error
  long long exitCode = -1;    // -1 when it did not start or was killed
  bool timedOut = false;      // killed after a minute
  bool stillWaiting = false;  // waitingText appeared and the program was running a second later
  int escapePresses = 0;      // presses until it ended
  std::string failure;        // why the run could not be made, empty when it could
};

// Runs tezconv.exe, found beside this program, in `directory`. Once `waitingText` ends the output
// and the program is still running a second later, presses Escape every half second until it ends.
ConsoleRunResult RunInConsole(const std::filesystem::path& directory,
                              const ConsoleRunOptions& options);
