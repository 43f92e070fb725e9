/*
 * Checks the precomputed slot texts in two ways: single table entries against literal bytes, and
 * whole channels copied from the tables against the files expected for the same counts.
 */
#include "core/slot_texts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/log_fixture.h"

namespace {

TEST(ConvertToSlotsWithTexts, TheSameBytesAsTheSlotWritersOverBuffersUsedBefore) {
  // 65536 x (16 + 8) bytes make 1.5 MiB, so the tables live on the heap.
  auto texts = std::make_unique<SlotTexts>();
  BuildSlotTexts(*texts);
  // Counts over the whole 16-bit range, so that long texts run into the next slot.
  std::vector<std::uint8_t> log(FullRangeLog().begin(), FullRangeLog().end());
  // The five zeros past the reach are compared too, so a copy that runs too far shows.
  std::string eng(kEngTextsReach + 5, '\0');
  std::string raw(kRawTextsReach + 5, '\0');
  for (const int value : {0, 23, 7, 14}) {  // each conversion over the last one's texts
    const SlotSource source{log.data(), value / 12, value % 12};
    ConvertToSlotsWithTexts(source, eng, raw, *texts);
    const std::vector<std::uint16_t> counts = CountsOf(FullRangeLog(), value);
    EXPECT_TRUE(eng == ExpectedEngFile(counts).substr(0, eng.size())) << value;
    EXPECT_TRUE(raw == ExpectedRawFile(counts).substr(0, raw.size())) << value;
  }
}

TEST(BuildSlotTexts, EachCountsTextsAreTheSlotWritersOwn) {
  auto texts = std::make_unique<SlotTexts>();
  BuildSlotTexts(*texts);
  // The explicit length keeps the zeros, at which a string made from the bare literal would end.
  EXPECT_EQ(std::string(texts->eng[0].data(), 16), std::string("0.00\n\0\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(std::string(texts->eng[65535].data(), 16),
            std::string("8001.83\n\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(std::string(texts->raw[7].data(), 8), std::string("   7\n\0\0\0", 8));
  EXPECT_EQ(std::string(texts->raw[65535].data(), 8), std::string("65535\n\0\0", 8));
}

}  // namespace
