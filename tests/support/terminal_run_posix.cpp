#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/terminal_run.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReadSlice = 10;  // milliseconds between checks while polling for a condition

// The stand-in shell's job, for its signal handlers: SIGUSR1 gives the foreground to the shell's
// own process group, SIGUSR2 to the job's. The shell's terminal is its standard output.
volatile sig_atomic_t jobGroup = 0;

void ForegroundToShell(int) {
  tcsetpgrp(STDOUT_FILENO, getpgrp());
}

void ForegroundToJob(int) {
  tcsetpgrp(STDOUT_FILENO, static_cast<pid_t>(jobGroup));
}

[[noreturn]] void Exec(const TerminalOptions& options) {
  if (options.hangupIgnored) {
    signal(SIGHUP, SIG_IGN);
  }
  std::vector<char*> argv = {const_cast<char*>("tezconv")};
  for (const std::string& argument : options.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  execv(TEZCONV_PATH, argv.data());
  _exit(127);
}

// Starts the program as a job in the foreground, tells the test its process id on `report`, and
// ends as the program does, by the same exit status or signal.
[[noreturn]] void ActAsShell(const TerminalOptions& options, int report) {
  // As a shell does: it sets the terminal while not in the foreground.
  signal(SIGTTOU, SIG_IGN);
  const pid_t program = fork();
  if (program == 0) {
    setpgid(0, 0);
    tcsetpgrp(STDOUT_FILENO, getpgrp());
    signal(SIGTTOU, SIG_DFL);
    Exec(options);
  }
  if (program < 0) {
    _exit(125);
  }
  setpgid(program, program);
  jobGroup = program;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = ForegroundToShell;
  sigaction(SIGUSR1, &action, nullptr);
  action.sa_handler = ForegroundToJob;
  sigaction(SIGUSR2, &action, nullptr);
  if (write(report, &program, sizeof program) != static_cast<ssize_t>(sizeof program)) {
    _exit(125);
  }
  close(report);
  int status = 0;
  while (waitpid(program, &status, 0) != program) {
    if (errno != EINTR) {
      _exit(125);
    }
  }
  if (WIFEXITED(status)) {
    _exit(WEXITSTATUS(status));
  }
  signal(WTERMSIG(status), SIG_DFL);
  raise(WTERMSIG(status));
  _exit(125);
}

[[noreturn]] void StartChild(const std::string& terminalName,
                             const std::filesystem::path& directory, const TerminalOptions& options,
                             int report) {
  setsid();
  const int terminal = open(terminalName.c_str(), O_RDWR);
  if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) {
    _exit(125);
  }
  int input = terminal;
  if (!options.inputFile.empty()) {
    input = open(options.inputFile.c_str(), O_RDONLY);
  }
  if (input < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(terminal, STDOUT_FILENO) < 0 ||
      dup2(terminal, STDERR_FILENO) < 0 || chdir(directory.c_str()) != 0) {
    _exit(126);
  }
  // SIGQUIT must not leave a core file behind.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) {
    signal(number, SIG_DFL);
  }
  if (options.asJob) {
    ActAsShell(options, report);
  }
  Exec(options);
}

// Returns whether process `pid` is stopped now, from the state field of /proc/<pid>/stat.
bool IsStopped(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat{std::istreambuf_iterator<char>(file), {}};
  // The state follows the command name, which is in parentheses and may hold anything.
  const std::size_t nameEnd = stat.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < stat.size() && stat[nameEnd + 2] == 'T';
}

// Moves what the program has written, waiting at most `milliseconds` for the first of it.
void ReadScreen(TerminalRun& run, int milliseconds) {
  if (run.master < 0) {
    return;
  }
  pollfd screen{run.master, POLLIN, 0};
  if (poll(&screen, 1, milliseconds) <= 0 || (screen.revents & POLLIN) == 0) {
    return;
  }
  char buffer[65536];
  const ssize_t got = read(run.master, buffer, sizeof buffer);
  if (got > 0) {
    run.screen.append(buffer, static_cast<std::size_t>(got));
  }
}

// Reads the rest of the screen once the program has ended. Its last writes may still be on their
// way to the screen then, however long one waits; a mark written on the terminal after its end
// comes after them all.
void ReadScreenToItsEnd(TerminalRun& run) {
  constexpr std::string_view kMark = "\x1f(the program ended)\x1f";
  const std::size_t from = run.screen.size();
  const int flags = fcntl(run.terminal, F_GETFL);
  if (run.master < 0 || flags < 0 || fcntl(run.terminal, F_SETFL, flags | O_NONBLOCK) != 0) {
    ReadScreen(run, 0);
    return;
  }
  // Written a part at a time between reads: a full screen buffer would block the write.
  std::size_t sent = 0;
  std::size_t at = std::string::npos;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while ((at = run.screen.find(kMark, from)) == std::string::npos && Clock::now() < deadline) {
    if (sent < kMark.size()) {
      const ssize_t put = write(run.terminal, kMark.data() + sent, kMark.size() - sent);
      sent += put > 0 ? static_cast<std::size_t>(put) : 0;
    }
    ReadScreen(run, kReadSlice);
  }
  fcntl(run.terminal, F_SETFL, flags);
  if (at != std::string::npos) {
    run.screen.erase(at, kMark.size());
  }
}

bool CheckEnded(TerminalRun& run) {
  if (!run.ended && waitpid(run.child, &run.status, WNOHANG) == run.child) {
    run.ended = true;
    ReadScreenToItsEnd(run);
  }
  return run.ended;
}

template <typename Condition>
bool PollWithin(TerminalRun& run, Limit limit, Condition condition) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    if (condition()) {
      return true;
    }
    if (Clock::now() > deadline) {
      return false;
    }
    ReadScreen(run, kReadSlice);
  }
}

}  // namespace

TerminalRun::~TerminalRun() {
  // The shell ends with its job.
  if (program > 0 && program != child && !ended) {
    kill(program, SIGKILL);
  }
  if (child > 0 && !ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  if (master >= 0) {
    close(master);
  }
  if (terminal >= 0) {
    close(terminal);
  }
}

bool StartOnTerminal(TerminalRun& run, const std::filesystem::path& directory,
                     const TerminalOptions& options) {
  run.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (run.master < 0 || grantpt(run.master) != 0 || unlockpt(run.master) != 0) {
    return false;
  }
  const char* name = ptsname(run.master);
  if (name == nullptr) {
    return false;
  }
  const std::string terminalName = name;
  // Held open so that the terminal keeps its settings between the program's end and the test's
  // look at them: the last close of a pseudo-terminal resets them.
  run.terminal = open(terminalName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios settings{};
  if (run.terminal < 0 || tcgetattr(run.terminal, &settings) != 0) {
    return false;
  }
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON);
  settings.c_lflag |= ECHOCTL;
  settings.c_cc[VMIN] = 3;
  settings.c_cc[VTIME] = 7;
  if (tcsetattr(run.terminal, TCSANOW, &settings) != 0 ||
      tcgetattr(run.terminal, &run.before) != 0) {
    return false;
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    return false;
  }
  run.child = fork();
  if (run.child == 0) {
    StartChild(terminalName, directory, options, report[1]);
  }
  close(report[1]);
  run.program = run.child;
  if (options.asJob && run.child > 0 &&
      read(report[0], &run.program, sizeof run.program) !=
          static_cast<ssize_t>(sizeof run.program)) {
    run.program = -1;
  }
  close(report[0]);
  return run.child > 0 && run.program > 0;
}

bool Type(TerminalRun& run, std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t sent = write(run.master, keys.data(), keys.size());
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      return false;
    }
    keys.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

bool ShowsWithin(TerminalRun& run, std::string_view text, std::size_t from, Limit limit) {
  return PollWithin(
             run, limit,
             [&] { return run.screen.find(text, from) != std::string::npos || CheckEnded(run); }) &&
         run.screen.find(text, from) != std::string::npos;
}

bool InWaitModeWithin(TerminalRun& run, Limit limit) {
  return PollWithin(run, limit,
                    [&] {
                      termios now{};
                      return (tcgetattr(run.terminal, &now) == 0 &&
                              (now.c_lflag & (ICANON | ECHO)) == 0) ||
                             CheckEnded(run);
                    }) &&
         !run.ended;
}

bool TypedIsReadWithin(TerminalRun& run, Limit limit) {
  return PollWithin(run, limit, [&] {
    int waiting = 0;
    return (ioctl(run.terminal, TIOCINQ, &waiting) == 0 && waiting == 0) || CheckEnded(run);
  });
}

bool EndsWithin(TerminalRun& run, Limit limit) {
  return PollWithin(run, limit, [&] { return CheckEnded(run); });
}

bool StopsWithin(TerminalRun& run, Limit limit) {
  return PollWithin(run, limit, [&] { return IsStopped(run.program) || CheckEnded(run); }) &&
         !run.ended;
}

bool GiveForegroundWithin(TerminalRun& run, bool toProgram, Limit limit) {
  if (run.program == run.child || kill(run.child, toProgram ? SIGUSR2 : SIGUSR1) != 0) {
    return false;
  }
  // The master side tells the foreground group of its terminal to anyone.
  return PollWithin(run, limit, [&] {
    const pid_t foreground = tcgetpgrp(run.master);
    return foreground > 0 && (foreground == run.program) == toProgram;
  });
}

void HangUp(TerminalRun& run) {
  close(run.master);
  run.master = -1;
}

termios SettingsNow(const TerminalRun& run, bool& ok) {
  termios now{};
  ok = tcgetattr(run.terminal, &now) == 0;
  return now;
}

std::string SettingsDifference(const termios& got, const termios& want) {
  const auto flags = [](const char* name, tcflag_t a, tcflag_t b) {
    return a == b ? std::string()
                  : std::string(name) + " " + std::to_string(a) + " != " + std::to_string(b);
  };
  for (const std::string& difference :
       {flags("c_iflag", got.c_iflag, want.c_iflag), flags("c_oflag", got.c_oflag, want.c_oflag),
        flags("c_cflag", got.c_cflag, want.c_cflag), flags("c_lflag", got.c_lflag, want.c_lflag)}) {
    if (!difference.empty()) {
      return difference;
    }
  }
  for (std::size_t i = 0; i < NCCS; ++i) {
    if (got.c_cc[i] != want.c_cc[i]) {
      return "c_cc[" + std::to_string(i) + "] " + std::to_string(got.c_cc[i]) +
             " != " + std::to_string(want.c_cc[i]);
    }
  }
  return "";
}
