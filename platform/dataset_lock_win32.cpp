/*
 * Holds the dataset's lock as an exclusive lock on the first byte of an open file. TakeLock hands
 * the open handle to the caller's DatasetLock, and ReleaseLock closes it, which ends the lock.
 */
#include <windows.h>

#include "platform/dataset_lock.h"
#include "platform/log_file.h"

LockTaken TakeLock(const TezString& path, bool wait, DatasetLock& lock, std::string& reason) {
  // Sharing lets a second process open the file too, so that contention shows at LockFileEx and
  // not as a failed open.
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = SystemReason(static_cast<int>(GetLastError()));
    return LockTaken::kFailed;
  }
  // The system ends the lock when the handle closes, at the process's end at the latest.
  OVERLAPPED at{};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  if (LockFileEx(file, flags, 0, 1, 0, &at) == 0) {
    // Read before CloseHandle, which may set another error.
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
      return LockTaken::kBusy;
    }
    reason = SystemReason(static_cast<int>(error));
    return LockTaken::kFailed;
  }
  lock.handle = reinterpret_cast<std::intptr_t>(file);
  return LockTaken::kHeld;
}

void ReleaseLock(DatasetLock& lock) {
  if (lock.handle != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(lock.handle));
    lock.handle = -1;
  }
}
