// Running the built tezconv as a person at a terminal would: on a pseudo-terminal that is its
// controlling terminal and its standard output, typing on the terminal, watching its screen.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct TerminalOptions {
  // Standard input comes from this file; empty for the terminal itself.
  std::filesystem::path inputFile;
  // The program starts with SIGHUP ignored, as under nohup.
  bool hangupIgnored = false;
  // The program runs as a shell's job: in a process group of its own, the terminal's foreground
  // one, below a stand-in for the shell that leads the terminal's session. Only so can Ctrl+Z stop
  // it (a process group without such a parent is orphaned, and the system ignores its stops), and
  // only so can another group take the foreground (GiveForegroundWithin).
  bool asJob = false;
  // The program's arguments; none for the dialogue run.
  std::vector<std::string> arguments = {};
};

struct TerminalRun {
  pid_t child = -1;    // the test's child: the program, or the shell whose job it is
  pid_t program = -1;  // the program itself; its end shows as the child's
  int master = -1;     // the keyboard and screen side
  int terminal = -1;   // the test's own descriptor of the program's terminal
  termios before{};    // the terminal's settings when the program started
  std::string screen;  // everything written to the terminal so far, echo included
  bool ended = false;
  int status = 0;  // the waitpid status, once ended
  TerminalRun() = default;
  ~TerminalRun();  // kills a program still running
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;
};

using Limit = std::chrono::milliseconds;

// Starts the program in `directory` on a new pseudo-terminal whose settings differ from the
// defaults in ways a sloppy restore would lose. Returns false when no terminal can be had.
bool StartOnTerminal(TerminalRun& run, const std::filesystem::path& directory,
                     const TerminalOptions& options);

// Types `keys` on the terminal's keyboard. Returns false when they cannot all be sent.
bool Type(TerminalRun& run, std::string_view keys);

// Reads the screen until `text` is on it after byte `from`. Returns whether it appeared within
// `limit` (false too when the program ended without showing it).
bool ShowsWithin(TerminalRun& run, std::string_view text, std::size_t from, Limit limit);

// Returns whether the terminal comes into the Escape wait's mode (no line editing, no echo)
// within `limit`.
bool InWaitModeWithin(TerminalRun& run, Limit limit);

// Returns whether the program reads everything typed so far within `limit`.
bool TypedIsReadWithin(TerminalRun& run, Limit limit);

// Returns whether the program ends within `limit`; the screen is read meanwhile.
bool EndsWithin(TerminalRun& run, Limit limit);

// Returns whether the program is stopped by a signal within `limit`.
bool StopsWithin(TerminalRun& run, Limit limit);

// Of a run started asJob: has the shell make its own process group (`toProgram` false) or the
// program's (true) the terminal's foreground one. Returns whether that is so within `limit`.
bool GiveForegroundWithin(TerminalRun& run, bool toProgram, Limit limit);

// Closes the keyboard and screen side: the terminal goes away, as when its window is closed.
void HangUp(TerminalRun& run);

// Returns the settings of the program's terminal now; `ok` false when they cannot be read.
termios SettingsNow(const TerminalRun& run, bool& ok);

// Returns "" when `got` and `want` are the same settings, else the first difference.
std::string SettingsDifference(const termios& got, const termios& want);
