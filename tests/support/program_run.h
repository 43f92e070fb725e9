// Running the built tezconv as an operator would, without a terminal: in a directory of its own,
// in a new session (so it has no controlling terminal), with its answers on a pipe.
#pragma once

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/scratch_directory.h"

struct ProgramOptions {
  // Bytes of standard input; the pipe is closed after them.
  std::string input;
  // RLIMIT_FSIZE for the child, with SIGXFSZ at its default action (ending the program); 0 for
  // none.
  unsigned long long fileSizeLimit = 0;
  // Standard input closed in the child (no descriptor 0 at all) instead of the pipe.
  bool closeInput = false;
  // Standard output closed in the child (no descriptor 1 at all).
  bool closeOutput = false;
  // Run as the user "nobody" when the test runs as root, so that file permissions apply.
  bool unprivileged = false;
  // The arguments after the program's name; none for the dialogue run.
  std::vector<std::string> arguments = {};
  // More environment variables, "NAME=value".
  std::vector<std::string> environment = {};
  // Polled while the program runs; `interruptSignals` go to it, a millisecond apart, once this
  // returns true.
  std::function<bool()> interruptWhen = {};
  std::vector<int> interruptSignals = {SIGINT};
  // RLIMIT_AS and RLIMIT_STACK for the child, in bytes; 0 to leave them.
  unsigned long long addressSpaceLimit = 0;
  unsigned long long stackLimit = 0;
  // RLIMIT_NOFILE for the child, soft and hard; 0 keeps the test's own.
  unsigned long long descriptorSoftLimit = 0;
  unsigned long long descriptorHardLimit = 0;
  // Standard output's reader goes away, closing its end of the pipe, once it has read this many
  // bytes; 0: it reads to the end.
  std::size_t outputReadLimit = 0;
};

// The exit status of a child that was to run unprivileged and could not drop root.
inline constexpr int kCannotDropRoot = 125;

struct ProgramResult {
  std::string output;  // everything written to standard output
  std::string errors;  // everything written to standard error
  int exitCode = -1;   // the exit status, or -1 when the program did not exit normally
  int signal = 0;      // the signal that ended it, 0 when none did
  bool timedOut = false;
};

// Runs the program in `directory` and waits for its end (killing it after a minute).
ProgramResult RunProgram(const std::filesystem::path& directory, const ProgramOptions& options);

// Runs `tezconv <command> <arguments...>` as RunProgram does; `options.arguments` is replaced.
inline ProgramResult RunCommandLine(const std::filesystem::path& directory,
                                    const std::string& command, std::vector<std::string> arguments,
                                    ProgramOptions options = {}) {
  arguments.insert(arguments.begin(), command);
  options.arguments = std::move(arguments);
  return RunProgram(directory, options);
}

// Whole-file helpers.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);

// Writes a file, making its directory when missing.
void Put(const std::filesystem::path& path, const std::string& bytes);

// Every regular file under `directory` with its bytes, by path relative to it; or only the paths.
std::map<std::string, std::string> FilesIn(const std::filesystem::path& directory);
std::set<std::string> NamesIn(const std::filesystem::path& directory);

// The lines of `text`, without their line ends; a last line without one counts too.
std::vector<std::string> Lines(const std::string& text);
