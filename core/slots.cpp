#include "core/slots.h"

#include <cstring>

#include "core/digit_words.h"

// Each leading '0' (0x30) of the four digits becomes a space (0x20).
constinit const std::array<std::uint64_t, 10000> kRawTextWords = [] {
  std::array<std::uint64_t, 10000> words{};
  for (unsigned count = 0; count < words.size(); ++count) {
    std::uint64_t word = std::uint64_t{kDigitPairWords[count / 100]} |
                         std::uint64_t{kDigitPairWords[count % 100]} << 16 |
                         std::uint64_t{'\n'} << 32;
    for (unsigned place = 1000, byte = 0; place > 1 && count < place; place /= 10, ++byte) {
      word -= std::uint64_t{0x10} << (8 * byte);
    }
    words[count] = word;
  }
  return words;
}();

namespace {

// Copies `text` to `offset` of `buffer`, cut at the buffer's end.
void PutClipped(std::span<char> buffer, std::int32_t offset, const char* text, std::size_t length) {
  const std::size_t room = RoomAt(buffer, offset);
  if (room != 0) {
    std::memcpy(buffer.data() + offset, text, length < room ? length : room);
  }
}

}  // namespace

void PutEngText(float value, std::span<char> buffer, std::int32_t offset) {
  constexpr std::size_t kTextMax = kTwoDecimalsMax + 2;
  if (RoomAt(buffer, offset) >= kTextMax) {
    char* slot = buffer.data() + offset;
    const std::size_t length = FormatTwoDecimals(value, slot);
    slot[length] = '\n';
    slot[length + 1] = '\0';
    return;
  }
  char text[kTextMax];
  std::size_t length = FormatTwoDecimals(value, text);
  text[length++] = '\n';
  text[length++] = '\0';
  PutClipped(buffer, offset, text, length);
}

void PutRawText(std::uint16_t count, std::span<char> buffer, std::int32_t offset) {
  // Right-aligned in four places, wider for five digits, then the line end and a zero.
  char text[7] = {' ', ' ', ' ', ' ', ' ', '\n', '\0'};
  char* start = text + 5;
  unsigned value = count;
  do {
    *--start = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (start > text + 1) {
    start = text + 1;
  }
  PutClipped(buffer, offset, start, static_cast<std::size_t>(text + sizeof text - start));
}
