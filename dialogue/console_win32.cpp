// Standard input is read as UTF-16 units. From a console they come as typed, through
// ReadConsoleW; a Ctrl+Z there ends the input, as Ctrl+D does on a terminal. From a pipe or a
// file they come as bytes in the console's input code page, the one every console program that
// writes into the pipe uses; a console that reports none (0), or no console at all, means the OEM
// code page, which is what a new console starts with. Output is ASCII with every LF sent as CR LF,
// the Windows line end, to a console and to a pipe alike.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "dialogue/console.h"
#include "platform/write_all.h"

namespace {

constexpr wchar_t kConsoleEndKey = 0x1A;  // Ctrl+Z

// Standard input as the run reads it: one per program, for ConsoleBegin sets it up once and the
// console functions take no state of their own.
struct ConsoleInput {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool isConsole = false;
  UINT codePage = CP_OEMCP;
  bool ended = false;

  // Characters given back by ConsoleUnreadChar, last in first out.
  int unread[4] = {};
  int unreadCount = 0;

  // UTF-16 units read but not yet returned.
  wchar_t units[512] = {};
  std::size_t unitsAt = 0;
  std::size_t unitsEnd = 0;

  // Bytes of the pipe not yet decoded: the read buffer, and the start of a character being put
  // together.
  char bytes[4096] = {};
  std::size_t bytesAt = 0;
  std::size_t bytesEnd = 0;
  char pending[4] = {};  // the longest character of any Windows code page (GB 18030, UTF-8)
  int pendingLength = 0;
  int longestCharacter = 1;  // of the input code page, so that a single-byte one never waits
};

ConsoleInput& Input() {
  static ConsoleInput input;
  return input;
}

// Returns the next byte of the pipe, or -1 at its end or on a read error.
int NextByte(ConsoleInput& in) {
  if (in.bytesAt == in.bytesEnd) {
    DWORD got = 0;
    if (ReadFile(in.handle, in.bytes, sizeof in.bytes, &got, nullptr) == 0 || got == 0) {
      return -1;
    }
    in.bytesAt = 0;
    in.bytesEnd = got;
  }
  return static_cast<unsigned char>(in.bytes[in.bytesAt++]);
}

bool Decode(ConsoleInput& in, DWORD flags, int length) {
  const int decoded = MultiByteToWideChar(in.codePage, flags, in.pending, length, in.units,
                                          static_cast<int>(std::size(in.units)));
  in.unitsAt = 0;
  in.unitsEnd = decoded > 0 ? static_cast<std::size_t>(decoded) : 0;
  return decoded > 0;
}

// Decodes the next character of the pipe into `units`. Bytes that begin no character of the code
// page yield its default character for their first byte, and decoding goes on after that byte.
bool DecodeFromBytes(ConsoleInput& in) {
  for (;;) {
    const int b = in.pendingLength < in.longestCharacter ? NextByte(in) : -1;
    if (b >= 0) {
      in.pending[in.pendingLength++] = static_cast<char>(b);
    } else if (in.pendingLength == 0) {
      return false;
    }
    if (Decode(in, MB_ERR_INVALID_CHARS, in.pendingLength)) {
      in.pendingLength = 0;
      return true;
    }
    if (b < 0) {
      if (!Decode(in, 0, 1)) {
        in.units[0] = L'?';
        in.unitsAt = 0;
        in.unitsEnd = 1;
      }
      --in.pendingLength;
      std::memmove(in.pending, in.pending + 1, static_cast<std::size_t>(in.pendingLength));
      return true;
    }
  }
}

bool ReadFromConsole(ConsoleInput& in) {
  DWORD got = 0;
  if (ReadConsoleW(in.handle, in.units, static_cast<DWORD>(std::size(in.units)), &got, nullptr) ==
          0 ||
      got == 0) {
    return false;
  }
  in.unitsAt = 0;
  in.unitsEnd = got;
  return true;
}

}  // namespace

void ConsoleBegin() {
  ConsoleInput& in = Input();
  in.handle = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  in.isConsole = GetConsoleMode(in.handle, &mode) != 0;
  in.codePage = GetConsoleCP();
  if (in.codePage == 0) {
    in.codePage = GetOEMCP();
  }
  CPINFO info{};
  if (GetCPInfo(in.codePage, &info) != 0 && info.MaxCharSize >= 1 &&
      info.MaxCharSize <= sizeof in.pending) {
    in.longestCharacter = static_cast<int>(info.MaxCharSize);
  } else {
    in.longestCharacter = static_cast<int>(sizeof in.pending);
  }
}

void ConsoleWrite(std::string_view text) {
  const auto output = reinterpret_cast<std::intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE));
  // Texts are short; a longer one goes out in pieces of this size.
  char chunk[512];
  std::size_t used = 0;
  for (const char c : text) {
    if (used + 2 > sizeof chunk) {
      if (WriteAll(output, {chunk, used}) != 0) {
        return;
      }
      used = 0;
    }
    if (c == '\n') {
      chunk[used++] = '\r';
    }
    chunk[used++] = c;
  }
  static_cast<void>(WriteAll(output, {chunk, used}));
}

int ConsoleReadChar() {
  ConsoleInput& in = Input();
  if (in.unreadCount > 0) {
    return in.unread[--in.unreadCount];
  }
  if (in.ended) {
    return kConsoleEnd;
  }
  if (in.unitsAt == in.unitsEnd) {
    const bool read = in.isConsole ? ReadFromConsole(in) : DecodeFromBytes(in);
    if (!read) {
      in.ended = true;
      return kConsoleEnd;
    }
  }
  const wchar_t c = in.units[in.unitsAt++];
  if (in.isConsole && c == kConsoleEndKey) {
    in.ended = true;
    return kConsoleEnd;
  }
  return static_cast<int>(c);
}

void ConsoleUnreadChar(int c) {
  ConsoleInput& in = Input();
  if (c != kConsoleEnd && in.unreadCount < static_cast<int>(std::size(in.unread))) {
    in.unread[in.unreadCount++] = c;
  }
}
