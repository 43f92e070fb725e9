#include "text/utf8_text.h"

#include <cstddef>
#include <cstdint>

#include "text/utf8_sequence.h"

namespace {

bool IsControl(std::uint32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

// Returns how many bytes at `at`, where no well-formed sequence begins, one U+FFFD stands for:
// the lead and the continuation bytes that a sequence of that lead could still have had.
std::size_t IllFormedLength(std::string_view bytes, std::size_t at) {
  const auto byte = [bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned lead = byte(at);
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : low;    // no overlong form
    high = lead == 0xED ? 0x9F : high;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    low = lead == 0xF0 ? 0x90 : low;    // no overlong form
    high = lead == 0xF4 ? 0x8F : high;  // nothing past U+10FFFF
  } else {
    return 1;
  }
  std::size_t n = 1;
  for (; n < length && at + n < bytes.size(); ++n) {
    const unsigned next = byte(at + n);
    if (next < (n == 1 ? low : 0x80) || next > (n == 1 ? high : 0xBF)) {
      break;
    }
  }
  return n;
}

}  // namespace

std::string Utf8Replaced(std::string_view bytes) {
  std::string text;
  for (std::size_t at = 0; at < bytes.size();) {
    std::uint32_t codePoint = 0;
    std::size_t length = Utf8SequenceAt(bytes, at, Surrogates::kRefused, codePoint);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      length = IllFormedLength(bytes, at);
    } else {
      text.append(bytes.substr(at, length));
    }
    at += length;
  }
  return text;
}

std::string Utf8Text(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string text;
  for (std::size_t at = 0; at < bytes.size();) {
    std::uint32_t codePoint = 0;
    const std::size_t length = Utf8SequenceAt(bytes, at, Surrogates::kRefused, codePoint);
    if (length == 0) {
      text += kReplacement;
      // Skipping just one byte lets a good character right after a broken sequence survive.
      ++at;
      continue;
    }
    // Besides the controls, XML 1.0 has no U+FFFE and U+FFFF.
    if ((IsControl(codePoint) && codePoint != '\t') || codePoint == 0xFFFE || codePoint == 0xFFFF) {
      // A well-formed but unwanted character gets one replacement for all its bytes: C2 9B becomes
      // a single U+FFFD.
      text += kReplacement;
    } else {
      text.append(bytes.substr(at, length));
    }
    at += length;
  }
  return text;
}
