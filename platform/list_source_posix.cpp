/*
 * Reads a list from a file or standard input and hands it on in chunks as they arrive, until a
 * read gives nothing.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/list_source.h"
#include "platform/log_file.h"

bool ReadListSource(const TezString& path, bool standardInput,
                    const std::function<void(std::string_view)>& onChunk, std::string& reason) {
  const int fd = standardInput ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = SystemReason(errno);
    return false;
  }
  char buffer[65536];
  bool readOk = true;
  while (true) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      reason = SystemReason(errno);
      readOk = false;
      break;
    }
    if (got == 0) {
      break;
    }
    // The view points into the buffer that the next read overwrites, and a chunk may end in
    // mid-line.
    onChunk(std::string_view(buffer, static_cast<std::size_t>(got)));
  }
  // Standard input was not opened here, so it stays open.
  if (!standardInput) {
    close(fd);
  }
  return readOk;
}
