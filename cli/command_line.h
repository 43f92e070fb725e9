// The command line: "tezconv COMMAND [OPTIONS] ...", with --help and --version. A wrong command
// line gets a usage message on standard error and exit status 2; --help and --version print on
// standard output and exit 0.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ParsedCommandLine {
  int exitStatus = 0;          // when there is nothing to run
  std::string standardOutput;  // to print: help or the version
  std::string standardError;   // to print: a usage message
  std::function<int()> run;    // the command to run, when there is one
};

// Parses `arguments` (after the program's name, see native_text.h) against the command table.
// Runs nothing and prints nothing.
ParsedCommandLine ParseCommandLine(std::vector<std::string> arguments);

// Parses `arguments`, prints what the parse says and runs the command. Returns the exit status.
int RunCommandLine(std::vector<std::string> arguments);
