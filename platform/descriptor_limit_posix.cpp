#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>

#include "platform/descriptor_limit.h"

namespace {

// More than any call needs, and below Linux's own ceiling (fs.nr_open), which an unlimited hard
// limit does not raise.
constexpr rlim_t kEnough = 1U << 20;

// Returns how many descriptors are open now, counting those below `limit` one by one where
// there is no /proc or /dev/fd to list.
std::size_t OpenDescriptors(rlim_t limit) {
  for (const char* listing : {"/proc/self/fd", "/dev/fd"}) {
    DIR* directory = opendir(listing);
    if (directory == nullptr) {
      continue;
    }
    std::size_t count = 0;
    while (const dirent* entry = readdir(directory)) {
      count += entry->d_name[0] != '.' ? 1 : 0;
    }
    closedir(directory);
    // The listing's own descriptor was among them.
    return count > 0 ? count - 1 : 0;
  }
  std::size_t count = 0;
  for (rlim_t fd = 0; fd < limit && fd < kEnough; ++fd) {
    count += fcntl(static_cast<int>(fd), F_GETFD) != -1 ? 1 : 0;
  }
  return count;
}

}  // namespace

void RaiseDescriptorLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) {
    return;
  }
  const rlim_t wanted =
      limit.rlim_max == RLIM_INFINITY || limit.rlim_max > kEnough ? kEnough : limit.rlim_max;
  if (wanted > limit.rlim_cur) {
    limit.rlim_cur = wanted;
    static_cast<void>(setrlimit(RLIMIT_NOFILE, &limit));
  }
}

std::size_t DescriptorsLeft() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return SIZE_MAX;
  }
  const std::size_t open = OpenDescriptors(limit.rlim_cur);
  return limit.rlim_cur > open ? static_cast<std::size_t>(limit.rlim_cur) - open : 0;
}

bool WaitedForDescriptor(unsigned& waits) {
  constexpr unsigned kWaitsMax = 1000;
  const int error = errno;
  if ((error != EMFILE && error != ENFILE) || waits >= kWaitsMax) {
    return false;
  }
  ++waits;
  // 5 ms: a worker holds a descriptor for about as long as a log takes.
  timespec pause{0, 5000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
  errno = error;
  return true;
}
