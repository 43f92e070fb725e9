// The commands of the command line, one row each: nothing else knows their list. A command adds
// its options to the parser and returns what checks and runs it once they are parsed (each
// command's file holds its options' struct and its run; the parser sees them only here).
#pragma once

#include <functional>
#include <span>
#include <string>

namespace CLI {
class App;
}

struct CommandRun {
  std::function<std::string()> check;  // "" or a usage error, once the options are parsed
  std::function<int()> run;            // runs the command; returns the exit status
};

struct Command {
  const char* name;
  const char* help;   // one line for the list of commands
  const char* usage;  // its arguments, for a usage message: "[OPTIONS] LOG..."
  CommandRun (*define)(CLI::App& app);
};

// Returns every command, in the order --help lists them.
std::span<const Command> Commands();
