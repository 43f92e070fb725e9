/*
 * Two kinds of check cover the encoder: exact bytes for small inputs, and a round trip for longer
 * or extreme ones. The round trip goes through Decoded, a plain reader that takes its block sizes
 * from the header and shares no code with the encoder. It also checks that the bytes end where the
 * last needed miniblock does.
 */
#include "formats/parquet/delta_binary_packed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(DeltaBinaryPacked, BytesAsWorkedByHand) {
  // Header: 128 values a block (0x80 0x01), 4 miniblocks, the count, the first value zigzagged.
  Bytes steps;
  PutDeltaBinaryPacked(steps, std::vector<std::int32_t>{1, 2, 3, 4, 5});
  // One block: least delta 1 (zigzag 2), every miniblock 0 bits wide, so no packed bytes.
  EXPECT_EQ(steps, (Bytes{0x80, 0x01, 0x04, 0x05, 0x02, 0x02, 0, 0, 0, 0}));

  // The format's own example: deltas -2 -2 -2 1 1 1 1, least -2 (zigzag 3), above it
  // 0 0 0 3 3 3 3 in 2 bits: 11000000 00111111, then zeros to 32 values (8 bytes).
  Bytes example;
  PutDeltaBinaryPacked(example, std::vector<std::int32_t>{7, 5, 3, 1, 2, 3, 4, 5});
  EXPECT_EQ(example,
            (Bytes{0x80, 0x01, 0x04, 0x08, 0x0E, 0x03, 2, 0, 0, 0, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0}));

  Bytes one;
  PutDeltaBinaryPacked(one, std::vector<std::int64_t>{-3});
  EXPECT_EQ(one, (Bytes{0x80, 0x01, 0x04, 0x01, 0x05}));  // no block at all
}

// Reads the encoding back as the format describes it, bit by bit.
template <typename T>
std::vector<T> Decoded(const Bytes& bytes) {
  std::size_t at = 0;
  // Seven bits a byte, lowest first, the top bit meaning more follow: 0x80 0x01 is 128. Reading
  // past the end throws, through at().
  const auto varint = [&] {
    std::uint64_t value = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t byte = bytes.at(at++);
      value |= std::uint64_t{byte & 0x7FU} << shift;
      if ((byte & 0x80) == 0) {
        return value;
      }
    }
  };
  const auto zigzag = [&] {
    const std::uint64_t value = varint();
    // The lowest bit holds the sign: 3 gives 1 ^ -1 = -2.
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
  };
  const std::uint64_t blockValues = varint();
  const std::uint64_t miniblocks = varint();
  const std::uint64_t count = varint();
  const auto first = static_cast<T>(zigzag());
  // The header's first value is only a filler when the count is 0.
  if (count == 0) {
    return {};
  }
  std::vector<T> values{first};
  while (values.size() < count) {
    const std::uint64_t least = static_cast<std::uint64_t>(zigzag());
    std::vector<int> widths;
    for (std::uint64_t m = 0; m < miniblocks; ++m) {
      widths.push_back(bytes.at(at++));
    }
    // Miniblocks after the last value have a width byte but no data, so they are not read.
    for (std::uint64_t m = 0; m < miniblocks && values.size() < count; ++m) {
      const std::uint64_t perMiniblock = blockValues / miniblocks;
      for (std::uint64_t k = 0; k < perMiniblock; ++k) {
        std::uint64_t above = 0;
        for (int bit = 0; bit < widths[m]; ++bit) {
          // With width 2, value 3 starts at bit 6, so 0xC0 in the first byte gives 3.
          const std::uint64_t position = k * widths[m] + bit;
          above |= std::uint64_t{(bytes.at(at + position / 8) >> (position % 8)) & 1U} << bit;
        }
        // Padding is read, which proves its bytes are there, but not kept.
        if (values.size() < count) {
          // The sum is made in 64 unsigned bits and cut to T, which undoes the encoder's wrapping.
          values.push_back(
              static_cast<T>(static_cast<std::uint64_t>(values.back()) + least + above));
        }
      }
      at += perMiniblock * widths[m] / 8;
    }
  }
  EXPECT_EQ(at, bytes.size());
  return values;
}

TEST(DeltaBinaryPacked, ReadsBackAcrossBlocksAndAtTheEdgesOfTheTypes) {
  std::vector<std::int64_t> times;
  for (std::int64_t sample = 0; sample < 1000; ++sample) {
    // Adding 15 before dividing by 30 rounds to the nearest nanosecond, so steps alternate between
    // 333333333 and 333333334.
    times.push_back(1393756791000000000 + (sample * 1000000000 * 10 + 15) / 30);  // 1/3 s steps
  }
  // The second row's deltas wrap to 1, the INT64 minimum and 5, which needs the full 64-bit width.
  const std::vector<std::vector<std::int64_t>> wide = {
      times,
      {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(), 0, 5},
      {},
  };
  for (const auto& values : wide) {
    Bytes bytes;
    PutDeltaBinaryPacked(bytes, values);
    EXPECT_EQ(Decoded<std::int64_t>(bytes), values);
  }
  std::vector<std::int32_t> narrow;
  narrow.reserve(300);
  for (std::int32_t k = 0; k < 300; ++k) {
    // The jumps to and from the minimum wrap in 32 bits, and 299 deltas leave a last block of 43.
    narrow.push_back(k % 7 == 0 ? std::numeric_limits<std::int32_t>::min() : k * k);
  }
  Bytes bytes;
  PutDeltaBinaryPacked(bytes, narrow);
  EXPECT_EQ(Decoded<std::int32_t>(bytes), narrow);
}

}  // namespace
