#include <windows.h>

#include "platform/write_all.h"

int WriteAll(std::intptr_t handle, std::string_view bytes) {
  const auto file = reinterpret_cast<HANDLE>(handle);
  while (!bytes.empty()) {
    // WriteFile takes a DWORD of bytes; a gigabyte at a time stays well inside it.
    const DWORD part = bytes.size() < 0x40000000 ? static_cast<DWORD>(bytes.size()) : 0x40000000;
    DWORD written = 0;
    if (WriteFile(file, bytes.data(), part, &written, nullptr) == 0) {
      return static_cast<int>(GetLastError());
    }
    if (written == 0) {
      return ERROR_WRITE_FAULT;
    }
    bytes.remove_prefix(written);
  }
  return 0;
}
