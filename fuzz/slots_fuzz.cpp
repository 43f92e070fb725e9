// Drives the two slot writers with arbitrary float bit patterns, counts and slot positions near
// the end of a small buffer that sits between guard zones, and FormatTwoDecimals alone in a
// heap block of exactly its stated room. Checks that no byte outside the buffer changes, that the
// slot state moves as the layout says, and that every text equals a rendering done here with
// integer arithmetic on the float's bits.
//
// Input: one byte for the buffer size, then records of 6 bytes: a control byte (bit 0 raw/eng,
// bit 1 k != 0), a position byte, and four bytes of float bits (the low two are the raw count).
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/slots.h"
#include "core/two_decimals.h"
#include "fuzz/fuzz_check.h"
#include "tests/support/exact_text.h"

namespace {

constexpr std::size_t kGuardBytes = 64;
constexpr std::uint8_t kGuardByte = 0xA5;

// "%4d": right-aligned in four places, wider when the count needs it.
std::string RawText(std::uint16_t count) {
  std::string digits = std::to_string(count);
  return std::string(digits.size() < 4 ? 4 - digits.size() : 0, ' ') + digits;
}

// The width of the slot after a value: 8 when the value was below zero or not a number.
std::int32_t EngStep(std::uint32_t lastBits) {
  const bool nan = (lastBits & 0x7F800000) == 0x7F800000 && (lastBits & 0x7FFFFF) != 0;
  const bool belowZero = (lastBits >> 31) != 0 && (lastBits & 0x7FFFFFFF) != 0;
  return nan || belowZero ? 8 : 7;
}

void CheckTwoDecimals(std::uint32_t bits) {
  // Exactly the stated room, so that the sanitizer sees any byte beyond it.
  auto* out = static_cast<char*>(std::malloc(kTwoDecimalsMax));
  FUZZ_CHECK(out != nullptr);
  const std::size_t length = FormatTwoDecimals(std::bit_cast<float>(bits), out);
  FUZZ_CHECK(length <= kTwoDecimalsMax);
  FUZZ_CHECK(std::string(out, length) == ExactTwoDecimals(std::bit_cast<float>(bits)));
  std::free(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::size_t bufferBytes = 1 + data[0] % 48;
  // Its own heap block, so that the sanitizer also sees a write that jumps the guard zones.
  std::vector<char> block(kGuardBytes + bufferBytes + kGuardBytes, static_cast<char>(kGuardByte));
  const std::span<char> buffer(block.data() + kGuardBytes, bufferBytes);
  SlotState state;
  std::uint32_t lastBits = 0;

  for (std::size_t at = 1; at + 6 <= size; at += 6) {
    const std::uint8_t control = data[at];
    const bool raw = (control & 1) != 0;
    const std::int32_t k = (control & 2) != 0 ? 1 + (control >> 2) : 0;
    // From the start of the buffer to a dozen bytes past its end.
    const auto position = static_cast<std::int32_t>(data[at + 1] % (bufferBytes + 12));
    std::uint32_t bits = 0;
    std::memcpy(&bits, data + at + 2, 4);

    // The writers change `block` through `buffer`, so this copy is what it held before them.
    const std::vector<char> before = block;  // NOLINT(performance-unnecessary-copy-initialization)
    std::string text;
    std::int32_t start = position;
    if (raw) {
      const auto count = static_cast<std::uint16_t>(bits);
      state.rawOffset = position;
      WriteRawSlot(state, count, buffer, k);
      start += k != 0 ? 5 : 0;
      FUZZ_CHECK(state.rawOffset == start);
      text = RawText(count);
    } else {
      CheckTwoDecimals(bits);
      state.engOffset = position;
      WriteEngSlot(state, std::bit_cast<float>(bits), buffer, k);
      start += k != 0 ? EngStep(lastBits) : 0;
      FUZZ_CHECK(state.engOffset == start);
      FUZZ_CHECK(std::bit_cast<std::uint32_t>(state.lastEng) == bits);
      lastBits = bits;
      text = ExactTwoDecimals(std::bit_cast<float>(bits));
    }
    text += '\n';
    text += '\0';

    std::vector<char> expected = before;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const std::size_t offset = static_cast<std::size_t>(start) + i;
      if (offset < bufferBytes) {
        expected[kGuardBytes + offset] = text[i];
      }
    }
    FUZZ_CHECK(block == expected);
  }
  return 0;
}
