/*
 * Sends text to a console as wide characters, and to a file or pipe as its bytes unchanged.
 */
#include <windows.h>

#include <string>

#include "platform/native_text.h"
#include "platform/standard_output.h"
#include "platform/write_all.h"

bool WriteStandardOutput(std::string_view text) {
  const HANDLE stream = GetStdHandle(STD_OUTPUT_HANDLE);
  // GetStdHandle gives null when the process has no such stream and INVALID_HANDLE_VALUE when it
  // fails.
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD mode = 0;
  DWORD written = 0;
  // Fails for a handle that is no console, which sorts out files and pipes.
  if (GetConsoleMode(stream, &mode) != 0) {
    const std::wstring wide = NativeName(text);
    return WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
           0;
  }
  return WriteAll(reinterpret_cast<std::intptr_t>(stream), text) == 0;
}
