#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/stale_temporaries.h"

namespace {

constexpr std::string_view kStart = ".tezconv-";
constexpr std::string_view kEnd = ".tmp";

// Reads up to `size` - 1 bytes of the small file `path` into `into`, ended by a zero. Returns
// false when it cannot be read.
bool ReadSmallFile(const char* path, char* into, std::size_t size) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const ssize_t got = read(fd, into, size - 1);
  close(fd);
  if (got <= 0) {
    return false;
  }
  into[got] = 0;
  return true;
}

// This boot of this machine and the process-id namespace the ids count in, hashed (FNV-1a) to 16
// hexadecimal digits; "" where the system does not tell both.
std::string MachineHash() {
  char boot[64];
  char space[64];
  if (!ReadSmallFile("/proc/sys/kernel/random/boot_id", boot, sizeof boot)) {
    return "";
  }
  const ssize_t length = readlink("/proc/self/ns/pid", space, sizeof space - 1);
  if (length <= 0) {
    return "";
  }
  space[length] = 0;
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const std::string_view part : {std::string_view(boot), std::string_view(space)}) {
    for (const char c : part) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
    }
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Reads a process's start time (clock ticks after boot) from its stat file `path`. Returns false
// when it cannot: errno tells why, 0 when the file holds none.
bool StartTime(const char* path, unsigned long long& start) {
  char stat[1024];
  if (!ReadSmallFile(path, stat, sizeof stat)) {
    return false;
  }
  // The command's name, in parentheses, may hold anything: the fields count from its end. The
  // start time is the 22nd field, the 20th after the name.
  const std::string_view fields(stat);
  std::size_t at = fields.rfind(')');
  for (int field = 0; field < 20 && at != std::string_view::npos; ++field) {
    at = fields.find(' ', at + 1);
  }
  errno = 0;
  if (at == std::string_view::npos) {
    return false;
  }
  char* end = nullptr;
  start = std::strtoull(stat + at + 1, &end, 10);
  return end != stat + at + 1 && (*end == ' ' || *end == 0);
}

enum class Process { kAlive, kGone, kUnknown };

// Whether the process `pid` that started at `start` still runs.
Process ProcessState(unsigned long long pid, unsigned long long start) {
  char path[48];
  std::snprintf(path, sizeof path, "/proc/%llu/stat", pid);
  unsigned long long started = 0;
  if (!StartTime(path, started)) {
    return errno == ENOENT || errno == ESRCH ? Process::kGone : Process::kUnknown;
  }
  return started == start ? Process::kAlive : Process::kGone;
}

// Reads the decimal number at the start of `text` up to `stop`, moving past both. Returns false
// when there is none.
bool ReadNumber(std::string_view& text, char stop, unsigned long long& number) {
  std::size_t digits = 0;
  number = 0;
  while (digits < text.size() && digits < 20 && text[digits] >= '0' && text[digits] <= '9') {
    number = number * 10 + static_cast<unsigned>(text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits >= text.size() || text[digits] != stop) {
    return false;
  }
  text.remove_prefix(digits + 1);
  return true;
}

}  // namespace

TezString TemporaryNameStart() {
  const std::string pid = std::to_string(static_cast<long>(getpid()));
  const std::string machine = MachineHash();
  unsigned long long start = 0;
  if (machine.empty() || !StartTime("/proc/self/stat", start)) {
    return std::string(kStart) + pid + "-";
  }
  return std::string(kStart) + machine + "-" + pid + "-" + std::to_string(start) + "-";
}

void RemoveStaleTemporaries(const LiveDirectory& directory) {
  const std::string machine = MachineHash();
  if (machine.empty()) {
    return;
  }
  const std::string ours = std::string(kStart) + machine + "-";
  const int listed =
      openat(static_cast<int>(directory.handle), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) {
    return;
  }
  DIR* entries = fdopendir(listed);
  if (entries == nullptr) {
    close(listed);
    return;
  }
  const long self = static_cast<long>(getpid());
  while (const dirent* entry = readdir(entries)) {
    std::string_view name(entry->d_name);
    if (name.substr(0, ours.size()) != ours || name.size() <= kEnd.size() ||
        name.substr(name.size() - kEnd.size()) != kEnd) {
      continue;
    }
    std::string_view rest = name.substr(ours.size());
    unsigned long long pid = 0;
    unsigned long long start = 0;
    unsigned long long serial = 0;
    if (!ReadNumber(rest, '-', pid) || !ReadNumber(rest, '-', start) ||
        !ReadNumber(rest, '.', serial) || rest != kEnd.substr(1) ||
        static_cast<long>(pid) == self) {
      continue;
    }
    struct stat status {};
    if (fstatat(static_cast<int>(directory.handle), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) !=
            0 ||
        !S_ISREG(status.st_mode) || status.st_uid != geteuid()) {
      continue;
    }
    if (ProcessState(pid, start) == Process::kGone) {
      unlinkat(static_cast<int>(directory.handle), entry->d_name, 0);
    }
  }
  closedir(entries);
}
