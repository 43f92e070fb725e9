/*
 * Opens, reads and identifies logs through POSIX calls. OpenLogFile fills a LogFile only after the
 * file has proved regular, ReadLogFile reads through its handle, and CloseLogFile ends it.
 * IdentifyFile learns the same facts from a name without opening it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/descriptor_limit.h"
#include "platform/log_file.h"

namespace {

// Seconds and nanoseconds join in one count: 2 s and 5 ns give 2000000005.
std::int64_t ModifiedOf(const struct stat& status) {
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

// strerror_r in its GNU form returns the text, in its XSI form fills the buffer.
[[maybe_unused]] const char* ReasonText(int result, const char* buffer) {
  return result == 0 ? buffer : "unknown error";
}
[[maybe_unused]] const char* ReasonText(const char* text, const char*) {
  return text;
}

}  // namespace

std::string SystemReason(int error) {
  char buffer[256] = "";
  // The return type of strerror_r picks the ReasonText overload at compile time, which leaves the
  // other one unused.
  return ReasonText(strerror_r(error, buffer, sizeof buffer), buffer);
}

bool OpenLogFile(const TezString& path, LogFile& log, std::string& reason) {
  // O_NONBLOCK: opening a FIFO with no writer, or a device, must not wait.
  int fd = -1;
  unsigned waits = 0;
  do {
    fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && WaitedForDescriptor(waits));
  // errno is still that of the failed open, as WaitedForDescriptor keeps it.
  if (fd < 0) {
    reason = SystemReason(errno);
    return false;
  }
  struct stat status {};
  // Asks the open descriptor, not the path, so the facts belong to the very file that will be read
  // even if the name changes hands.
  if (fstat(fd, &status) != 0) {
    // Taken before close, which may change errno.
    reason = SystemReason(errno);
    close(fd);
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = S_ISDIR(status.st_mode) ? "a directory" : "not a regular file";
    close(fd);
    return false;
  }
  log.handle = fd;
  log.size = static_cast<std::uint64_t>(status.st_size);
  log.modified = ModifiedOf(status);
  log.identity = {static_cast<std::uint64_t>(status.st_dev),
                  static_cast<std::uint64_t>(status.st_ino)};
  return true;
}

bool ReadLogFile(const LogFile& log, std::span<std::uint8_t> into, std::size_t& bytes,
                 std::string& reason) {
  bytes = 0;
  while (bytes < into.size()) {
    // pread takes its own offset and leaves the file position alone, so each call starts at byte
    // 0. A short read only moves the offset on and the loop asks for the rest.
    const ssize_t got = pread(static_cast<int>(log.handle), into.data() + bytes,
                              into.size() - bytes, static_cast<off_t>(bytes));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      reason = SystemReason(errno);
      return false;
    }
    // The file ended before `into` was full: still a success, with `bytes` telling the smaller
    // amount.
    if (got == 0) {
      break;
    }
    bytes += static_cast<std::size_t>(got);
  }
  return true;
}

void CloseLogFile(LogFile& log) {
  if (log.handle >= 0) {
    close(static_cast<int>(log.handle));
    log.handle = -1;
  }
}

bool IdentifyFile(const TezString& path, FileFacts& facts) {
  struct stat status {};
  // stat follows links, so a link and its target get the same identity; on failure `facts` is left
  // as it was.
  if (stat(path.c_str(), &status) != 0) {
    return false;
  }
  facts.identity = {static_cast<std::uint64_t>(status.st_dev),
                    static_cast<std::uint64_t>(status.st_ino)};
  facts.size = static_cast<std::uint64_t>(status.st_size);
  facts.modified = ModifiedOf(status);
  facts.regular = S_ISREG(status.st_mode);
  return true;
}
