/*
 * Reads a list from a file or standard input in chunks of up to 64 KiB and passes each to the
 * caller's function until the source ends.
 */
#include <windows.h>

#include "platform/list_source.h"
#include "platform/log_file.h"

bool ReadListSource(const TezString& path, bool standardInput,
                    const std::function<void(std::string_view)>& onChunk, std::string& reason) {
  const HANDLE file =
      standardInput ? GetStdHandle(STD_INPUT_HANDLE)
                    : CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW fails with INVALID_HANDLE_VALUE, while GetStdHandle gives null when the process
  // has no standard input.
  if (file == INVALID_HANDLE_VALUE || file == nullptr) {
    reason = SystemReason(static_cast<int>(GetLastError()));
    return false;
  }
  char buffer[65536];
  bool readOk = true;
  while (true) {
    DWORD got = 0;
    if (ReadFile(file, buffer, sizeof buffer, &got, nullptr) == 0) {
      // The writer of a pipe closing it is the list's end.
      if (GetLastError() != ERROR_BROKEN_PIPE) {
        reason = SystemReason(static_cast<int>(GetLastError()));
        readOk = false;
      }
      break;
    }
    // A successful read of no bytes is the end of a file.
    if (got == 0) {
      break;
    }
    // The view is good only during the call: the next read reuses the buffer.
    onChunk(std::string_view(buffer, got));
  }
  if (!standardInput) {
    CloseHandle(file);
  }
  return readOk;
}
