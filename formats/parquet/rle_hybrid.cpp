#include "rle_hybrid.h"

#include <bit>

namespace {

// Runs shorter than this go into the packed groups: a run costs a header and a value, and
// breaking a packed run for a short one costs the padding of its group.
constexpr std::size_t kShortestRun = 8;

void PutVarint(std::vector<std::uint8_t>& out, std::uint64_t value) {
  while (value >= 0x80) {
    out.push_back(static_cast<std::uint8_t>((value & 0x7F) | 0x80));
    value >>= 7;
  }
  out.push_back(static_cast<std::uint8_t>(value));
}

// Appends values [first, end) bit-packed, in ceil((end - first) / 8) groups.
void PutPacked(std::vector<std::uint8_t>& out, std::span<const std::uint16_t> values,
               std::size_t first, std::size_t end, int bitWidth) {
  if (first == end) {
    return;
  }
  const std::size_t groups = (end - first + 7) / 8;
  PutVarint(out, groups << 1 | 1);
  const auto width = static_cast<unsigned>(bitWidth);
  const std::size_t at = out.size();
  out.resize(at + groups * width);
  std::uint8_t* to = out.data() + at;
  // Values go into a word above the bits still held; four bytes leave from its low end once it
  // holds 32 bits. Below 32 bits held and at most 16 added, the word never overflows.
  std::uint64_t held = 0;
  unsigned bits = 0;
  const auto put = [&](std::uint64_t value) {
    held |= value << bits;
    bits += width;
    if (bits >= 32) {
      for (int byte = 0; byte < 4; ++byte) {
        to[byte] = static_cast<std::uint8_t>(held >> (8 * byte));
      }
      to += 4;
      held >>= 32;
      bits -= 32;
    }
  };
  for (std::size_t index = first; index < end; ++index) {
    put(values[index]);
  }
  // The last group is padded with zeros; eight values of any width end on a whole byte.
  for (std::size_t index = end; index < first + 8 * groups; ++index) {
    put(0);
  }
  for (; bits != 0; bits -= 8) {
    *to++ = static_cast<std::uint8_t>(held);
    held >>= 8;
  }
}

}  // namespace

int BitWidthOf(std::uint32_t largest) {
  return static_cast<int>(std::bit_width(largest));
}

void PutRleRun(std::vector<std::uint8_t>& out, std::uint16_t value, std::size_t count,
               int bitWidth) {
  PutVarint(out, static_cast<std::uint64_t>(count) << 1);
  for (int byte = 0; byte < (bitWidth + 7) / 8; ++byte) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * byte)));
  }
}

void PutRleHybrid(std::vector<std::uint8_t>& out, std::span<const std::uint16_t> values,
                  int bitWidth) {
  // Values [packedFrom, at) wait to be packed; a run long enough, once the packed ones are made a
  // whole number of groups from its own first values, goes out as a run.
  std::size_t packedFrom = 0;
  std::size_t at = 0;
  while (at < values.size()) {
    std::size_t end = at + 1;
    while (end < values.size() && values[end] == values[at]) {
      ++end;
    }
    const std::size_t fill = (8 - (at - packedFrom) % 8) % 8;
    if (end - at >= fill + kShortestRun) {
      PutPacked(out, values, packedFrom, at + fill, bitWidth);
      PutRleRun(out, values[at], end - at - fill, bitWidth);
      packedFrom = end;
    }
    at = end;
  }
  PutPacked(out, values, packedFrom, values.size(), bitWidth);
}
