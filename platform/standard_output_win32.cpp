#include <windows.h>

#include <string>

#include "native_text.h"
#include "standard_output.h"

void HoldClosedStandardStreams() {
  // Files opened here never take a standard handle's place.
}

bool WriteStandardOutput(std::string_view text) {
  const HANDLE stream = GetStdHandle(STD_OUTPUT_HANDLE);
  if (stream == nullptr || stream == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(stream, &mode) != 0) {
    const std::wstring wide = NativeName(text);
    return WriteConsoleW(stream, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) !=
           0;
  }
  while (!text.empty()) {
    if (WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) == 0 ||
        written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}
