/*
 * Decodes one UTF-8 character at a given offset, keeping no state between calls. AnySequenceAt
 * checks the form and range of the bytes; Utf8SequenceAt then decides about surrogates, for which
 * it may look at the three bytes before or after. A result of 0 refuses the bytes, but `point` may
 * have been written by then, so only the length tells success.
 */
#include "text/utf8_sequence.h"

namespace {

// Decodes the sequence at `at`, surrogates included.
std::size_t AnySequenceAt(std::string_view bytes, std::size_t at, std::uint32_t& point) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  const std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  // `at` must lie inside `bytes`: the lead is already read, and past the end the subtraction would
  // wrap.
  if (length == 0 || bytes.size() - at < length) {
    return 0;
  }
  // The mask keeps the lead's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
  point = length == 1 ? lead : lead & (0x7FU >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[at + i]);
    if ((next & 0xC0U) != 0x80) {
      return 0;
    }
    point = point << 6 | (next & 0x3FU);
  }
  const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
  return overlong || point > 0x10FFFF ? 0 : length;
}

bool IsHighSurrogate(std::uint32_t point) {
  return point >= 0xD800 && point <= 0xDBFF;
}

bool IsLowSurrogate(std::uint32_t point) {
  return point >= 0xDC00 && point <= 0xDFFF;
}

// Tells whether the three bytes at `at` are a surrogate that `is` accepts.
bool SurrogateAt(std::string_view bytes, std::size_t at, bool (*is)(std::uint32_t)) {
  std::uint32_t point = 0;
  return at < bytes.size() && AnySequenceAt(bytes, at, point) == 3 && is(point);
}

}  // namespace

std::size_t Utf8SequenceAt(std::string_view bytes, std::size_t at, Surrogates surrogates,
                           std::uint32_t& point) {
  const std::size_t length = AnySequenceAt(bytes, at, point);
  if (length == 0 || !(IsHighSurrogate(point) || IsLowSurrogate(point))) {
    return length;
  }
  if (surrogates == Surrogates::kRefused) {
    return 0;
  }
  // Looking back as well refuses the low half when a caller steps byte by byte: in ED A0 80 ED B0
  // 80, the sequence at 3 finds the high one at 0.
  const bool paired = IsHighSurrogate(point)
                          ? SurrogateAt(bytes, at + 3, IsLowSurrogate)
                          : at >= 3 && SurrogateAt(bytes, at - 3, IsHighSurrogate);
  return paired ? 0 : length;
}
