#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dataset_lock.h"
#include "platform/log_file.h"

LockTaken TakeLock(const TezString& path, bool wait, DatasetLock& lock, std::string& reason) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    reason = SystemReason(errno);
    return LockTaken::kFailed;
  }
  // flock's lock belongs to the open file, not the process's other descriptors of it, and ends
  // with the last descriptor: at the process's end at the latest.
  int result = 0;
  do {
    result = flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) {
      return LockTaken::kBusy;
    }
    reason = SystemReason(error);
    return LockTaken::kFailed;
  }
  lock.handle = fd;
  return LockTaken::kHeld;
}

void ReleaseLock(DatasetLock& lock) {
  if (lock.handle >= 0) {
    // Closing ends the lock; nothing is written, so nothing is lost if the close fails.
    close(static_cast<int>(lock.handle));
    lock.handle = -1;
  }
}
