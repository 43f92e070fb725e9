#include "message_text.h"

#include <cstdint>

#include "utf8_sequence.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHexByte(std::string& text, unsigned char byte) {
  text += "\\x";
  text += kHex[byte >> 4];
  text += kHex[byte & 0xF];
}

}  // namespace

std::string EscapedName(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    std::uint32_t point = 0;
    const std::size_t length = Utf8SequenceAt(bytes, at, Surrogates::kRefused, point);
    // A byte of no well-formed sequence, or a control without a name of its own, as "\xNN".
    const bool hex = length == 0 || ((point < 0x20 || point == 0x7F) && point != '\n' &&
                                     point != '\r' && point != '\t');
    if (hex) {
      AppendHexByte(text, byte);
      ++at;
    } else if (point == '\n') {
      text += "\\n";
      ++at;
    } else if (point == '\r') {
      text += "\\r";
      ++at;
    } else if (point == '\t') {
      text += "\\t";
      ++at;
    } else if (point >= 0x80 && point < 0xA0) {
      text += "\\u00";
      text += kHex[point >> 4];
      text += kHex[point & 0xF];
      at += length;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

std::string FailureLine(std::string_view nameBytes, std::string_view reason) {
  std::string line = "tezconv: ";
  line += EscapedName(nameBytes);
  line += ": ";
  line += reason;
  line += '\n';
  return line;
}
