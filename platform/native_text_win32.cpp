/*
 * Converts between UTF-16 names and WTF-8 bytes by way of code points. NativeName decodes one
 * sequence at a time and AppendUtf16 encodes it; NameBytes joins surrogate pairs and passes each
 * code point to AppendCodePoint. CommandLineArguments uses NameBytes, so NativeName can turn an
 * argument back into the same name.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdint>

#include "platform/native_text.h"
#include "text/utf8_sequence.h"

namespace {

// Surrogates are not refused: a lone 0xD800 becomes ED A0 80, which keeps odd file names intact.
void AppendCodePoint(std::string& bytes, std::uint32_t point) {
  if (point < 0x80) {
    bytes += static_cast<char>(point);
  } else if (point < 0x800) {
    bytes += static_cast<char>(0xC0 | point >> 6);
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    bytes += static_cast<char>(0xE0 | point >> 12);
    bytes += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    bytes += static_cast<char>(0xF0 | point >> 18);
    bytes += static_cast<char>(0x80 | (point >> 12 & 0x3F));
    bytes += static_cast<char>(0x80 | (point >> 6 & 0x3F));
    bytes += static_cast<char>(0x80 | (point & 0x3F));
  }
}

void AppendUtf16(TezString& name, std::uint32_t point) {
  if (point < 0x10000) {
    name += static_cast<wchar_t>(point);
  } else {
    // For U+1F600 this leaves 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
    point -= 0x10000;
    name += static_cast<wchar_t>(0xD800 | point >> 10);
    name += static_cast<wchar_t>(0xDC00 | (point & 0x3FF));
  }
}

}  // namespace

std::vector<std::string> CommandLineArguments(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    return arguments;
  }
  for (int i = 1; i < count; ++i) {
    arguments.push_back(NameBytes(wide[i]));
  }
  // The array and its strings are one block, freed by this one call.
  LocalFree(wide);
  return arguments;
}

TezString NativeName(std::string_view bytes) {
  TezString name;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::uint32_t point = 0;
    const std::size_t length = Utf8SequenceAt(bytes, at, Surrogates::kLone, point);
    // Zero means no well-formed sequence starts here; skipping just one byte lets decoding resume
    // at the next.
    if (length == 0) {
      name += L'\uFFFD';
      ++at;
      continue;
    }
    AppendUtf16(name, point);
    at += length;
  }
  return name;
}

std::string NameBytes(const TezString& name) {
  std::string bytes;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const std::uint32_t unit = static_cast<std::uint16_t>(name[i]);
    // A high surrogate at the end, or without a low one after it, falls through and is encoded
    // alone.
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < name.size()) {
      const std::uint32_t low = static_cast<std::uint16_t>(name[i + 1]);
      if (low >= 0xDC00 && low < 0xE000) {
        AppendCodePoint(bytes, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    AppendCodePoint(bytes, unit);
  }
  return bytes;
}
