#include "text/utf8_text.h"

#include <cstddef>
#include <cstdint>

#include "text/utf8_sequence.h"

namespace {

bool IsControl(std::uint32_t codePoint) {
  return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

}  // namespace

std::string Utf8Text(std::string_view bytes) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string text;
  for (std::size_t at = 0; at < bytes.size();) {
    std::uint32_t codePoint = 0;
    const std::size_t length = Utf8SequenceAt(bytes, at, Surrogates::kRefused, codePoint);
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
