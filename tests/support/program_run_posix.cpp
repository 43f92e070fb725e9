/*
 * Runs the program in a forked child with its standard streams on pipes and collects what it
 * writes and how it ends. RunProgram makes the pipes, StartChild sets up the child and replaces it
 * with the program, and the parent then feeds input and drains both outputs in one poll loop, so
 * that neither side waits forever on a full pipe. The file helpers below prepare and read back the
 * directories such runs work in.
 */
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "tests/support/program_run.h"

namespace {

constexpr auto kRunLimit = std::chrono::seconds(60);

// Who "nobody" is; the usual 65534 when the system does not say.
void NobodyIds(uid_t& uid, gid_t& gid) {
  const passwd* entry = getpwnam("nobody");
  uid = entry != nullptr ? entry->pw_uid : 65534;
  gid = entry != nullptr ? entry->pw_gid : 65534;
}

// argv for execv: the program's name, then the arguments.
std::vector<char*> ArgumentVector(const ProgramOptions& options) {
  // An array rather than a literal, because argv needs pointers to mutable characters.
  static char name[] = "tezconv";
  std::vector<char*> argv = {name};
  for (const std::string& argument : options.arguments) {
    // Points into the strings of `options`, which must stay alive until the exec.
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  return argv;
}

// Runs in the child and never returns. It leaves by _exit, so that the test's exit handlers and
// buffered output are not run or written a second time. Status 126 means the setup failed and 127
// that the program could not be started.
[[noreturn]] void StartChild(const std::filesystem::path& directory, const ProgramOptions& options,
                             int input, int output, int errors, uid_t nobodyUid, gid_t nobodyGid) {
  setsid();
  // The test ignores SIGPIPE; the program must not depend on having been started so.
  signal(SIGPIPE, SIG_DFL);
  if (options.closeInput) {
    close(STDIN_FILENO);
  } else {
    // The copy made by dup2 stays open across the exec, while the pipe descriptors themselves are
    // close-on-exec and vanish there.
    dup2(input, STDIN_FILENO);
  }
  if (options.closeOutput) {
    close(STDOUT_FILENO);
  } else {
    dup2(output, STDOUT_FILENO);
  }
  dup2(errors, STDERR_FILENO);
  for (const std::string& variable : options.environment) {
    // putenv keeps the pointer instead of copying the text, so the strings must last until the
    // exec.
    putenv(const_cast<char*>(variable.c_str()));
  }
  if (chdir(directory.c_str()) != 0) {
    _exit(126);
  }
  if (options.fileSizeLimit != 0) {
    const rlimit limit{options.fileSizeLimit, options.fileSizeLimit};
    // SIGXFSZ keeps its default action, which ends the program: the program must ignore it
    // itself.
    signal(SIGXFSZ, SIG_DFL);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.descriptorSoftLimit != 0 || options.descriptorHardLimit != 0) {
    rlimit limit{};
    // Read first, so that a limit left at 0 in the options keeps its current value. A soft limit
    // above the hard one makes setrlimit fail.
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur =
        options.descriptorSoftLimit != 0 ? options.descriptorSoftLimit : limit.rlim_cur;
    limit.rlim_max =
        options.descriptorHardLimit != 0 ? options.descriptorHardLimit : limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
      _exit(126);
    }
  }
  if (options.stackLimit != 0) {
    const rlimit limit{options.stackLimit, options.stackLimit};
    setrlimit(RLIMIT_STACK, &limit);
  }
  if (options.addressSpaceLimit != 0) {
    const rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
    setrlimit(RLIMIT_AS, &limit);
  }
  if (options.unprivileged && geteuid() == 0) {
    // Opened while still root: nobody may not be able to reach the build tree.
    const int program = open(TEZCONV_PATH, O_RDONLY | O_CLOEXEC);
    // The order matters: changing groups needs root, so setuid comes last.
    if (program < 0 || setgroups(0, nullptr) != 0 || setgid(nobodyGid) != 0 ||
        setuid(nobodyUid) != 0) {
      _exit(kCannotDropRoot);
    }
    // Runs the already open file, so the new user needs no access to the path leading to it.
    fexecve(program, ArgumentVector(options).data(), environ);
    _exit(127);
  }
  execv(TEZCONV_PATH, ArgumentVector(options).data());
  _exit(127);
}

}  // namespace

ProgramResult RunProgram(const std::filesystem::path& directory, const ProgramOptions& options) {
  // A write to a program that has stopped reading then fails with an error instead of ending the
  // test.
  signal(SIGPIPE, SIG_IGN);
  int toChild[2];
  int fromChild[2];
  int errorsFromChild[2];
  // Close-on-exec keeps the program from inheriting the parent's pipe ends; holding the write end
  // of its own input, it would never see end of file.
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0 ||
      pipe2(errorsFromChild, O_CLOEXEC) != 0) {
    return {};
  }
  uid_t nobodyUid = 0;
  gid_t nobodyGid = 0;
  // Looked up before the fork, so that the child is handed plain numbers.
  if (options.unprivileged) {
    NobodyIds(nobodyUid, nobodyGid);
  }
  const pid_t child = fork();
  if (child == 0) {
    StartChild(directory, options, toChild[0], fromChild[1], errorsFromChild[1], nobodyUid,
               nobodyGid);
  }
  // The parent must drop the child's ends, or its reads would never see end of file.
  close(toChild[0]);
  close(fromChild[1]);
  close(errorsFromChild[1]);
  // A large input is then written in parts. A blocking write could wait on a program that is
  // itself waiting for its output to be read.
  fcntl(toChild[1], F_SETFL, O_NONBLOCK);

  ProgramResult result;
  std::size_t sent = 0;
  bool inputOpen = true;
  if (options.input.empty()) {
    close(toChild[1]);
    inputOpen = false;
  }
  // The output ends when the program does (or closes it); the input is sent all the same.
  bool outputOpen = true;
  bool errorsOpen = true;
  bool interrupted = false;
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  while (outputOpen || inputOpen || errorsOpen) {
    // poll skips negative descriptors, so closed streams stay in the array without reporting
    // events.
    pollfd fds[3] = {{outputOpen ? fromChild[0] : -1, POLLIN, 0},
                     {inputOpen ? toChild[1] : -1, POLLOUT, 0},
                     {errorsOpen ? errorsFromChild[0] : -1, POLLIN, 0}};
    if (std::chrono::steady_clock::now() > deadline) {
      result.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    if (!interrupted && options.interruptWhen && options.interruptWhen()) {
      for (std::size_t sent = 0; sent < options.interruptSignals.size(); ++sent) {
        if (sent != 0) {
          usleep(1000);
        }
        kill(child, options.interruptSignals[sent]);
      }
      interrupted = true;
    }
    // Wakes every millisecond until the interrupt is sent, and at least every 100 ms otherwise so
    // that the deadline is checked. After EINTR, revents are still zero and the pass does nothing
    // more.
    if (poll(fds, 3, options.interruptWhen && !interrupted ? 1 : 100) < 0 && errno != EINTR) {
      break;
    }
    // A hang-up can arrive with data still in the pipe, so reading goes on until read returns 0 or
    // fails.
    if ((fds[2].revents & (POLLIN | POLLHUP)) != 0) {
      char buffer[4096];
      const ssize_t n = read(errorsFromChild[0], buffer, sizeof buffer);
      if (n <= 0) {
        errorsOpen = false;
      } else {
        result.errors.append(buffer, static_cast<std::size_t>(n));
      }
    }
    if ((fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(toChild[1], options.input.data() + sent, options.input.size() - sent);
      if (n > 0) {
        sent += static_cast<std::size_t>(n);
      }
      if (n < 0 || sent == options.input.size()) {
        close(toChild[1]);
        inputOpen = false;
      }
    }
    if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) {
      char buffer[65536];
      const ssize_t n = read(fromChild[0], buffer, sizeof buffer);
      if (n <= 0) {
        outputOpen = false;
      } else {
        result.output.append(buffer, static_cast<std::size_t>(n));
      }
      // One read can take up to 65,536 bytes, so the output may hold more than the limit. The -1
      // keeps the descriptor from being closed again after the loop.
      if (outputOpen && options.outputReadLimit != 0 &&
          result.output.size() >= options.outputReadLimit) {
        close(fromChild[0]);
        fromChild[0] = -1;
        outputOpen = false;
      }
    }
  }
  if (inputOpen) {
    close(toChild[1]);
  }
  if (fromChild[0] >= 0) {
    close(fromChild[0]);
  }
  close(errorsFromChild[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // After a timeout exitCode stays -1, and the kill normally shows in `signal`.
  if (!result.timedOut && WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  if (WIFSIGNALED(status)) {
    result.signal = WTERMSIG(status);
  }
  return result;
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::filesystem::path& path) {
  // One read of the whole file: a character iterator is slow under the sanitizers.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  // A file that cannot be opened reads as empty, the same as an empty file.
  if (!in) {
    return {};
  }
  // Opened at its end, so the position is the size; gcount later trims the string if fewer bytes
  // arrive.
  std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void Put(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  WriteBytes(path, bytes);
}

std::map<std::string, std::string> FilesIn(const std::filesystem::path& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      files[entry.path().lexically_relative(directory).string()] = ReadBytes(entry.path());
    }
  }
  return files;
}

std::set<std::string> NamesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory)) {
    if (entry.is_regular_file()) {
      names.insert(entry.path().lexically_relative(directory).string());
    }
  }
  return names;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    // Without a further newline the end is the text's size. "a\n\nb" gives "a", "" and "b", while
    // a final newline adds no empty line.
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}
