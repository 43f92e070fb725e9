/*
 * Offers the remaining bytes to write until none are left; empty input returns 0 without a system
 * call.
 */
#include <unistd.h>

#include <cerrno>

#include "platform/write_all.h"

int WriteAll(std::intptr_t handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(static_cast<int>(handle), bytes.data(), bytes.size());
    // Nothing was taken, so the same bytes are offered again.
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written < 0) {
      return errno;
    }
    if (written == 0) {
      return EIO;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}
