/*
 * Writes messages to standard error: as wide characters to a console, as the bytes given to a file
 * or pipe.
 */
#include <windows.h>

#include <string>

#include "platform/error_stream.h"
#include "platform/native_text.h"
#include "platform/write_all.h"

bool ErrorStreamIsTerminal() {
  DWORD mode = 0;
  // The call succeeds for console handles only, so its success is the answer and the mode goes
  // unused.
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void WriteErrorText(std::string_view text) {
  const HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
    return;
  }
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(stream, &mode) != 0) {
    // A console shows wide characters whatever its code page.
    const std::wstring wide = NativeName(text);
    WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  static_cast<void>(WriteAll(reinterpret_cast<std::intptr_t>(stream), text));
}
