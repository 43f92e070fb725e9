/*
 * Pins down the exact bytes the slot writers leave in a buffer, including the zero bytes between
 * texts, texts that overrun their slot and buffers that end mid-text. Most tests go through
 * Convert, which scales counts and writes both texts as one run; the others call a writer directly
 * to pass values or buffers that Convert cannot. The writers keep their position between calls, so
 * each run of slots starts with ResetSlots.
 */
#include "conversion.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "scaling.h"

namespace {

// Fills slots 0, 1, ... with `counts` as the conversion does, in a buffer of `size` bytes.
struct Slots {
  std::string eng;
  std::string raw;
};

Slots Convert(const std::vector<int>& counts, std::size_t size = 64) {
  std::vector<char> eng(size, '\0');
  std::vector<char> raw(size, '\0');
  // Without this the slots would start from the offset an earlier conversion had reached.
  ResetSlots();
  std::int32_t k = 0;
  for (const int count : counts) {
    float value = 0.0F;
    // Count 4095 stands for 500, so 2048 gives 2048 * 500 / 4095 = 250.06.
    ScaleCount(500.0F, 0.0F, &value, count, 12);
    FormatEngSlot(value, eng, k);
    FormatRawSlot(static_cast<std::uint16_t>(count), raw, k);
    ++k;
  }
  return {std::string(eng.begin(), eng.end()), std::string(raw.begin(), raw.end())};
}

// Takes the size explicitly because the expected texts contain zero bytes, at which a plain C
// string would end.
std::string Bytes(const char* text, std::size_t size) {
  return {text, size};
}

std::string Padded(std::string bytes, std::size_t size = 64) {
  bytes.resize(size, '\0');
  return bytes;
}

TEST(SlotWriters, FixedSlotsWithZeroBytesAfterShortTexts) {
  const Slots slots = Convert({0, 1, 4095, 2048});
  // Slots are 7 bytes apart here: "0.00\n" fills five and leaves two zero, while "500.00\n" fills
  // its slot exactly. Raw slots are 5 bytes apart.
  EXPECT_EQ(slots.eng, Padded(Bytes("0.00\n\0\0"
                                    "0.12\n\0\0"
                                    "500.00\n"
                                    "250.06\n",
                                    28)));
  EXPECT_EQ(slots.raw, Padded("   0\n   1\n4095\n2048\n"));
}

TEST(SlotWriters, TextLengthsAtTheirBoundaries) {
  struct Case {
    int count;
    const char* eng;
    const char* raw;
  };
  // The first rows are pairs of neighbouring counts on either side of a change in text length: 81
  // gives 9.89 and 82 gives 10.01.
  const Case cases[] = {
      {81, "9.89\n", "  81\n"},        {82, "10.01\n", "  82\n"},
      {818, "99.88\n", " 818\n"},      {819, "100.00\n", " 819\n"},
      {8189, "999.88\n", "8189\n"},    {8190, "1000.00\n", "8190\n"},
      {9999, "1220.88\n", "9999\n"},   {10000, "1221.00\n", "10000\n"},
      {65535, "8001.83\n", "65535\n"}, {34010, "4152.63\n", "34010\n"},
      {33967, "4147.38\n", "33967\n"},
  };
  for (const Case& c : cases) {
    const Slots slots = Convert({c.count});
    const std::string eng = c.eng;
    const std::string raw = c.raw;
    EXPECT_EQ(slots.eng, Padded(eng)) << c.count;
    EXPECT_EQ(slots.raw, Padded(raw)) << c.count;
  }
}

TEST(SlotWriters, LongTextsRunIntoTheNextSlot) {
  const Slots slots = Convert({65535, 7});
  // "8001.83\n" takes 8 bytes, but the next slot starts at byte 7, so the line end is overwritten
  // by the "0" of "0.85". In the raw text "65535\n" loses its line end in the same way at byte 5.
  EXPECT_EQ(slots.eng, Padded("8001.83"
                              "0.85\n"));
  EXPECT_EQ(slots.raw, Padded("65535"
                              "   7\n"));
}

TEST(SlotWriters, ANegativeOrNotANumberValueMovesTheNextSlotEightBytesOn) {
  std::vector<char> eng(64, '\0');
  ResetSlots();
  FormatEngSlot(-1.5F, eng, 0);
  FormatEngSlot(std::numeric_limits<float>::quiet_NaN(), eng, 1);
  FormatEngSlot(2.0F, eng, 2);
  FormatEngSlot(3.0F, eng, 3);
  // The negative and the not-a-number slot take 8 bytes each and the slot of 2.0 takes 7, so the
  // last text starts at byte 23.
  EXPECT_EQ(engOffset, 8 + 8 + 7);
  EXPECT_EQ(std::string(eng.begin(), eng.end()), Padded(Bytes("-1.50\n\0\0"
                                                              "nan\n\0\0\0\0"
                                                              "2.00\n\0\0"
                                                              "3.00\n",
                                                              28)));
}

TEST(SlotWriters, NeverWriteOutsideTheirBuffer) {
  // Slot 2 starts at byte 14 of a 16-byte buffer, slot 3 beyond it.
  const Slots slots = Convert({4095, 4095, 4095, 4095}, 16);
  // Two bytes remain for the third text, hence "50"; the raw text of slot 3 starts at byte 15 and
  // keeps one character.
  EXPECT_EQ(slots.eng, "500.00\n500.00\n50");
  EXPECT_EQ(slots.raw, "4095\n4095\n4095\n4");

  // Every buffer end, through the in-place writes and the cut copies of both writers.
  const std::string eng =
      Padded(Bytes("500.00\n"
                   "0.85\n\0\0"
                   "8001.83"
                   "1.47\n\0",
                   27));
  // Slot starts are 5 bytes apart, so the "6" of 65535 is at byte 10 and the text of 12 begins at
  // byte 15, over the line end.
  const std::string raw = Padded("4095\n   7\n65535  12\n");
  // The sizes run past the end of both texts, so cut and roomy buffers are covered. A shorter
  // buffer must hold a plain prefix of the full result.
  for (std::size_t size = 1; size <= 40; ++size) {
    const Slots cut = Convert({4095, 7, 65535, 12}, size);
    EXPECT_EQ(cut.eng, eng.substr(0, size)) << size;
    EXPECT_EQ(cut.raw, raw.substr(0, size)) << size;
  }

  std::vector<char> tiny(3, 'x');
  ResetSlots();
  // The lowest float, about -3.4e38, prints as a text of some forty characters, of which three
  // fit.
  FormatEngSlot(-std::numeric_limits<float>::max(), tiny, 0);
  EXPECT_EQ(std::string(tiny.begin(), tiny.end()), "-34");
  std::vector<char> guarded(4, 'g');
  // The span is empty but points at real memory, so a stray write would show up as a changed "g".
  FormatRawSlot(65535, std::span<char>(guarded.data(), 0), 0);
  EXPECT_EQ(std::string(guarded.begin(), guarded.end()), "gggg");
}

}  // namespace
