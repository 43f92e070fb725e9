#include <windows.h>

#include "platform/output_terminal.h"

bool OutputIsTerminal() {
  const HANDLE stream = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  return stream != nullptr && stream != INVALID_HANDLE_VALUE && GetConsoleMode(stream, &mode) != 0;
}

// Text for a console goes out as wide characters, whatever its code page.
bool OutputShowsBlockCharacters() {
  return OutputIsTerminal();
}
