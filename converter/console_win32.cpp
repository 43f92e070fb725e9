// Standard input is read as UTF-16 units. From a console they come as typed, through
// ReadConsoleW; a Ctrl+Z there ends the input, as Ctrl+D does on a terminal. From a pipe or a
// file they come as bytes in the console's input code page, the one every console program that
// writes into the pipe uses; a console that reports none (0), or no console at all, means the OEM
// code page, which is what a new console starts with. Output is ASCII with every LF sent as CR LF,
// the Windows line end, to a console and to a pipe alike.
#include <windows.h>

#include <cstddef>
#include <cstring>
#include <iterator>

#include "console.h"

namespace {

constexpr wchar_t kConsoleEndKey = 0x1A;  // Ctrl+Z

HANDLE input = INVALID_HANDLE_VALUE;
bool inputIsConsole = false;
UINT inputCodePage = CP_OEMCP;
bool inputEnded = false;

// Characters given back by ConsoleUnreadChar, last in first out.
int unread[4];
int unreadCount = 0;

// UTF-16 units read but not yet returned.
wchar_t units[512];
std::size_t unitsAt = 0;
std::size_t unitsEnd = 0;

// Bytes of the pipe not yet decoded: the read buffer, and the start of a character being put
// together.
char bytes[4096];
std::size_t bytesAt = 0;
std::size_t bytesEnd = 0;
char pending[4];  // the longest character of any Windows code page (GB 18030, UTF-8)
int pendingLength = 0;
int longestCharacter = 1;  // of the input code page, so that a single-byte one never waits

// Returns the next byte of the pipe, or -1 at its end or on a read error.
int NextByte() {
  if (bytesAt == bytesEnd) {
    DWORD got = 0;
    if (ReadFile(input, bytes, sizeof bytes, &got, nullptr) == 0 || got == 0) {
      return -1;
    }
    bytesAt = 0;
    bytesEnd = got;
  }
  return static_cast<unsigned char>(bytes[bytesAt++]);
}

bool Decode(DWORD flags, int length) {
  const int decoded = MultiByteToWideChar(inputCodePage, flags, pending, length, units,
                                          static_cast<int>(std::size(units)));
  unitsAt = 0;
  unitsEnd = decoded > 0 ? static_cast<std::size_t>(decoded) : 0;
  return decoded > 0;
}

// Decodes the next character of the pipe into `units`. Bytes that begin no character of the code
// page yield its default character for their first byte, and decoding goes on after that byte.
bool DecodeFromBytes() {
  for (;;) {
    const int b = pendingLength < longestCharacter ? NextByte() : -1;
    if (b >= 0) {
      pending[pendingLength++] = static_cast<char>(b);
    } else if (pendingLength == 0) {
      return false;
    }
    if (Decode(MB_ERR_INVALID_CHARS, pendingLength)) {
      pendingLength = 0;
      return true;
    }
    if (b < 0) {
      if (!Decode(0, 1)) {
        units[0] = L'?';
        unitsAt = 0;
        unitsEnd = 1;
      }
      --pendingLength;
      std::memmove(pending, pending + 1, static_cast<std::size_t>(pendingLength));
      return true;
    }
  }
}

bool WriteAll(HANDLE output, const char* next, std::size_t left) {
  while (left > 0) {
    DWORD written = 0;
    if (WriteFile(output, next, static_cast<DWORD>(left), &written, nullptr) == 0 || written == 0) {
      return false;
    }
    next += written;
    left -= written;
  }
  return true;
}

bool ReadFromConsole() {
  DWORD got = 0;
  if (ReadConsoleW(input, units, static_cast<DWORD>(std::size(units)), &got, nullptr) == 0 ||
      got == 0) {
    return false;
  }
  unitsAt = 0;
  unitsEnd = got;
  return true;
}

}  // namespace

void ConsoleBegin() {
  input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  inputIsConsole = GetConsoleMode(input, &mode) != 0;
  inputCodePage = GetConsoleCP();
  if (inputCodePage == 0) {
    inputCodePage = GetOEMCP();
  }
  CPINFO info{};
  if (GetCPInfo(inputCodePage, &info) != 0 && info.MaxCharSize >= 1 &&
      info.MaxCharSize <= sizeof pending) {
    longestCharacter = static_cast<int>(info.MaxCharSize);
  } else {
    longestCharacter = static_cast<int>(sizeof pending);
  }
}

void ConsoleWrite(std::string_view text) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  // Texts are short; a longer one goes out in pieces of this size.
  char chunk[512];
  std::size_t used = 0;
  for (const char c : text) {
    if (used + 2 > sizeof chunk) {
      if (!WriteAll(output, chunk, used)) {
        return;
      }
      used = 0;
    }
    if (c == '\n') {
      chunk[used++] = '\r';
    }
    chunk[used++] = c;
  }
  static_cast<void>(WriteAll(output, chunk, used));
}

int ConsoleReadChar() {
  if (unreadCount > 0) {
    return unread[--unreadCount];
  }
  if (inputEnded) {
    return kConsoleEnd;
  }
  if (unitsAt == unitsEnd) {
    const bool read = inputIsConsole ? ReadFromConsole() : DecodeFromBytes();
    if (!read) {
      inputEnded = true;
      return kConsoleEnd;
    }
  }
  const wchar_t c = units[unitsAt++];
  if (inputIsConsole && c == kConsoleEndKey) {
    inputEnded = true;
    return kConsoleEnd;
  }
  return static_cast<int>(c);
}

void ConsoleUnreadChar(int c) {
  if (c != kConsoleEnd && unreadCount < static_cast<int>(std::size(unread))) {
    unread[unreadCount++] = c;
  }
}
