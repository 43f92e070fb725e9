#include "text/message_text.h"

#include <cstdint>

#include "text/utf8_sequence.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHexByte(std::string& text, unsigned char byte) {
  text += "\\x";
  text += kHex[byte >> 4];
  text += kHex[byte & 0xF];
}

// Tells whether `point` shows as nothing or as a space: the Unicode spaces, the zero-width ones
// and the byte order mark.
bool IsBlank(std::uint32_t point) {
  return point == 0x20 || point == 0xA0 || point == 0x1680 ||
         (point >= 0x2000 && point <= 0x200D) || point == 0x2028 || point == 0x2029 ||
         point == 0x202F || point == 0x205F || point == 0x2060 || point == 0x3000 ||
         point == 0xFEFF;
}

void AppendUnicodeEscape(std::string& text, std::uint32_t point) {
  text += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) {
    text += kHex[(point >> shift) & 0xF];
  }
}

}  // namespace

std::string EscapedName(std::string_view bytes) {
  // The blanks before `shownFrom` and from `shownTo` on are escaped.
  std::size_t shownFrom = bytes.size();
  std::size_t shownTo = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::uint32_t point = 0;
    const std::size_t length = Utf8SequenceAt(bytes, at, Surrogates::kRefused, point);
    if (length == 0 || !IsBlank(point)) {
      shownFrom = shownFrom < at ? shownFrom : at;
      shownTo = at + (length == 0 ? 1 : length);
    }
    at += length == 0 ? 1 : length;
  }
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
    if (length != 0 && IsBlank(point) && (at < shownFrom || at >= shownTo)) {
      if (point == ' ') {
        AppendHexByte(text, byte);
      } else {
        AppendUnicodeEscape(text, point);
      }
      at += length;
    } else if (hex) {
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
      AppendUnicodeEscape(text, point);
      at += length;
    } else {
      text.append(bytes.substr(at, length));
      at += length;
    }
  }
  return text;
}

std::string EscapedStart(std::string_view bytes, std::size_t most) {
  if (bytes.size() <= most) {
    return EscapedName(bytes);
  }
  // A character cut in two would show as bytes that are not UTF-8.
  std::size_t cut = most;
  for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80;
       ++back) {
    --cut;
  }
  std::uint32_t point = 0;
  if (Utf8SequenceAt(bytes, cut, Surrogates::kRefused, point) == 0) {
    cut = most;
  }
  return EscapedName(bytes.substr(0, cut)) + "...";
}

std::string FailureLine(std::string_view nameBytes, std::string_view reason) {
  std::string line = "tezconv: ";
  // An empty name (an argument '') would not show at all.
  line += nameBytes.empty() ? "''" : EscapedName(nameBytes);
  line += ": ";
  line += reason;
  line += '\n';
  return line;
}
