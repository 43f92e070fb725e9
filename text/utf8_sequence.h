// The one UTF-8 decoder: which bytes form a character, for the messages' escaped names, the
// documents' texts and the Windows names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class Surrogates {
  // UTF-8: the three bytes of a surrogate form no character.
  kRefused,
  // WTF-8, for Windows names, which may hold a surrogate that has no partner: its three bytes
  // stand for it. A high one followed by a low one is refused (both): that pair is one character,
  // whose form is its four bytes, and two forms of one name would be two names.
  kLone,
};

// Returns the length (1-4) of the well-formed sequence at `at` in `bytes` and stores its code
// point in `point`, or returns 0 when the bytes there form none: a sequence cut short, an overlong
// form, a point past U+10FFFF, or a surrogate as `surrogates` says.
std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, Surrogates surrogates,
                           std::uint32_t& point);
