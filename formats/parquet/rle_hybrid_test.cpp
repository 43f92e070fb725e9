#include "formats/parquet/rle_hybrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Encoded(const std::vector<std::uint16_t>& values, int bitWidth) {
  Bytes out;
  PutRleHybrid(out, values, bitWidth);
  return out;
}

// Reads `count` values back as a reader does, one bit at a time: independent of the writer's
// word arithmetic.
std::vector<std::uint16_t> Decoded(const Bytes& bytes, int bitWidth, std::size_t count) {
  std::vector<std::uint16_t> values;
  std::size_t at = 0;
  while (values.size() < count && at < bytes.size()) {
    std::uint64_t header = 0;
    for (int shift = 0;; shift += 7) {
      const std::uint8_t byte = bytes.at(at++);
      header |= std::uint64_t{byte & 0x7FU} << shift;
      if ((byte & 0x80) == 0) {
        break;
      }
    }
    if ((header & 1) == 0) {
      std::uint16_t value = 0;
      for (int byte = 0; byte < (bitWidth + 7) / 8; ++byte) {
        value = static_cast<std::uint16_t>(value | bytes.at(at++) << (8 * byte));
      }
      values.insert(values.end(), header >> 1, value);
    } else {
      const std::size_t n = 8 * (header >> 1);
      for (std::size_t k = 0; k < n; ++k) {
        std::uint16_t value = 0;
        for (int bit = 0; bit < bitWidth; ++bit) {
          const std::size_t position = k * bitWidth + bit;
          const unsigned set = bytes.at(at + position / 8) >> (position % 8) & 1U;
          value = static_cast<std::uint16_t>(value | set << bit);
        }
        values.push_back(value);
      }
      at += (n * bitWidth + 7) / 8;
    }
  }
  values.resize(count);
  return values;
}

TEST(RleHybrid, BitWidths) {
  const std::pair<std::uint32_t, int> cases[] = {{0, 0},     {1, 1},     {2, 2},     {3, 2},
                                                 {4095, 12}, {4096, 13}, {65535, 16}};
  for (const auto& [largest, width] : cases) {
    EXPECT_EQ(BitWidthOf(largest), width) << largest;
  }
}

TEST(RleHybrid, BytesAsWorkedByHand) {
  struct Case {
    const char* what;
    std::vector<std::uint16_t> values;
    int bitWidth;
    Bytes bytes;
  };
  const Case cases[] = {
      // The format's own example: 0-7 in 3 bits, one group: 10001000 11000110 11111010.
      {"0-7 packed", {0, 1, 2, 3, 4, 5, 6, 7}, 3, {0x03, 0x88, 0xC6, 0xFA}},
      {"a run", std::vector<std::uint16_t>(10, 7), 3, {0x14, 0x07}},
      // Three values padded with zeros to a group of eight: 01 10 11 00, then a zero byte.
      {"short, padded", {1, 2, 3}, 2, {0x03, 0x39, 0x00}},
      // Twelve zeros after three: five of them fill the group, seven are too few for a run.
      {"a run too short to break the group",
       {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       2,
       {0x05, 0x39, 0x00, 0x00, 0x00}},
      {"a group, then a run of eight",
       {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       2,
       {0x03, 0x39, 0x00, 0x10, 0x00}},
      {"16 bits, a run", std::vector<std::uint16_t>(8, 0xABCD), 16, {0x10, 0xCD, 0xAB}},
      {"16 bits, packed",
       {0x1234, 0xFFFF},
       16,
       {0x03, 0x34, 0x12, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"width 0, one value a run", std::vector<std::uint16_t>(9, 0), 0, {0x12}},
      {"nothing", {}, 5, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encoded(c.values, c.bitWidth), c.bytes) << c.what;
  }
  Bytes run;
  PutRleRun(run, 1, 60000, 1);  // 120,000 as a varint: 0xC0 0xA9 0x07
  EXPECT_EQ(run, (Bytes{0xC0, 0xA9, 0x07, 0x01}));
}

TEST(RleHybrid, ReadsBackAtEveryWidthWithRunsAmongTheValues) {
  std::mt19937 random(20140302);
  for (int width = 1; width <= 16; ++width) {
    std::vector<std::uint16_t> values;
    const std::uint32_t limit = 1U << width;
    while (values.size() < 5000) {
      const auto value = static_cast<std::uint16_t>(random() % limit);
      // Runs of every length about the threshold, between stretches of packed values.
      const std::size_t repeats = random() % 4 == 0 ? random() % 20 : 1;
      values.insert(values.end(), repeats, value);
    }
    const Bytes bytes = Encoded(values, width);
    EXPECT_EQ(Decoded(bytes, width, values.size()), values) << "width " << width;
  }
}

}  // namespace
