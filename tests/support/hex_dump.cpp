/*
 * Turns a byte range into a hex listing. HexDump clamps the range to the data, walks it in steps
 * of 16 and has Line format each row that is not squeezed. The printed offsets are positions in
 * the whole string, not in the chosen range.
 */
#include "tests/support/hex_dump.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Offset(std::size_t offset) {
  char text[24];
  std::snprintf(text, sizeof text, "%08zx", offset);
  return text;
}

std::string Line(const std::string& bytes, std::size_t offset, std::size_t count) {
  std::string line = Offset(offset) + "  ";
  std::string ascii;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i < count) {
      const auto byte = static_cast<unsigned char>(bytes[offset + i]);
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x ", byte);
      line += hex;
      ascii += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
    } else {
      line += "   ";
    }
    // Added for absent bytes too, so the text column of a short last row lines up.
    if (i == 7) {
      line += ' ';
    }
  }
  return line + " |" + ascii + "|\n";
}

}  // namespace

std::string HexDump(const std::string& bytes, std::size_t skip, std::size_t length) {
  const std::size_t begin = std::min(skip, bytes.size());
  // npos is tested apart because begin + length would wrap: 3 + npos is 2.
  const std::size_t end =
      length == std::string::npos ? bytes.size() : std::min(bytes.size(), begin + length);
  std::string dump;
  if (begin == end) {
    return dump;
  }
  bool squeezing = false;
  for (std::size_t at = begin; at < end; at += 16) {
    const std::size_t count = std::min<std::size_t>(16, end - at);
    // Only a full row after the first can repeat.
    const bool repeat = at > begin && count == 16 && bytes.compare(at, 16, bytes, at - 16, 16) == 0;
    if (repeat) {
      if (!squeezing) {
        dump += "*\n";
      }
      squeezing = true;
      continue;
    }
    squeezing = false;
    dump += Line(bytes, at, count);
  }
  return dump + Offset(end) + "\n";
}
