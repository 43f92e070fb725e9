#include "utf8_text.h"

#include <cstddef>
#include <cstdint>

namespace {

// Returns the length of the valid UTF-8 sequence at `at` (shortest form, no surrogates, at most
// U+10FFFF) and stores its code point, or returns 0.
std::size_t Utf8Sequence(std::string_view bytes, std::size_t at, std::uint32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  std::size_t length = 0;
  std::uint32_t least = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
    codePoint = lead & 0x1FU;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
    codePoint = lead & 0x0FU;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
    codePoint = lead & 0x07U;
  } else {
    return 0;
  }
  if (bytes.size() - at < length) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0U) != 0x80) {
      return 0;
    }
    codePoint = codePoint << 6 | (next & 0x3FU);
  }
  if (codePoint < least || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
    return 0;
  }
  return length;
}

bool IsControl(std::uint32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

std::string Utf8Text(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string text;
  for (std::size_t at = 0; at < bytes.size();) {
    std::uint32_t codePoint = 0;
    const std::size_t length = Utf8Sequence(bytes, at, codePoint);
    if (length == 0) {
      text += kReplacement;
      ++at;
      continue;
    }
    // Besides the controls, XML 1.0 has no U+FFFE and U+FFFF.
    if ((IsControl(codePoint) && codePoint != '\t') || codePoint == 0xFFFE || codePoint == 0xFFFF) {
      text += kReplacement;
    } else {
      text.append(bytes.substr(at, length));
    }
    at += length;
  }
  return text;
}
