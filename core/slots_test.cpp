/*
 * Checks the slot writers and the whole-channel conversion byte for byte. Convert drives both
 * writers over a few counts in small buffers, where literal texts show the layout; ConvertLog runs
 * ConvertToSlots over a full log, whose expected files come from the fixture. Both hand back
 * entire buffers, so stray bytes show as well as wrong texts. The last test compares conversions
 * on several threads with the same ones done alone.
 */
#include "core/slots.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/exact_text.h"
#include "tests/support/log_fixture.h"

namespace {

// Fills slots 0, 1, ... with `counts` as the conversion does, in a buffer of `size` bytes.
struct Slots {
  std::string eng;
  std::string raw;
};

// With 64 bytes, PutEngText at offset 0 has the 45 it needs to write in place; a small `size`
// makes it cut a copy instead.
Slots Convert(const std::vector<int>& counts, std::size_t size = 64) {
  std::vector<char> eng(size, '\0');
  std::vector<char> raw(size, '\0');
  // One state serves both writers, and the slots must be written in order from 0: each call moves
  // on from the previous offset and does not compute 7k.
  SlotState state;
  std::int32_t k = 0;
  for (const int count : counts) {
    WriteEngSlot(state, ScaleToEngineering(static_cast<std::uint16_t>(count)), eng, k);
    WriteRawSlot(state, static_cast<std::uint16_t>(count), raw, k);
    ++k;
  }
  return {std::string(eng.begin(), eng.end()), std::string(raw.begin(), raw.end())};
}

std::string Bytes(const char* text, std::size_t size) {
  return {text, size};
}

std::string Padded(std::string bytes, std::size_t size = 64) {
  bytes.resize(size, '\0');
  return bytes;
}

TEST(SlotWriters, FixedSlotsWithZeroBytesAfterShortTexts) {
  const Slots slots = Convert({0, 1, 4095, 2048});
  // The literals must stay split after the zeros: a digit right behind \0 would be read as part of
  // the octal escape.
  EXPECT_EQ(slots.eng, Padded(Bytes("0.00\n\0\0"
                                    "0.12\n\0\0"
                                    "500.00\n"
                                    "250.06\n",
                                    28)));
  EXPECT_EQ(slots.raw, Padded("   0\n   1\n4095\n2048\n"));
}

TEST(SlotWriters, TextLengthsAtTheirBoundaries) {
  // Counts at each change of a text's length, and the two exact halves.
  struct Case {
    int count;
    std::size_t engLength;
    std::size_t rawLength;
  };
  const Case cases[] = {
      {81, 5, 5},   {82, 6, 5},    {818, 6, 5},   {819, 7, 5},   {8189, 7, 5},  {8190, 8, 5},
      {9999, 8, 5}, {10000, 8, 6}, {65535, 8, 6}, {34010, 8, 6}, {33967, 8, 6},
  };
  for (const Case& c : cases) {
    const auto count = static_cast<std::uint16_t>(c.count);
    const std::string eng = ExactTwoDecimals(EngineeringValue(count)) + "\n";
    std::string raw = std::to_string(count) + "\n";
    // "81\n" has 3 characters and gets 2 spaces; "10000\n" has 6, where the unsigned 5 - 6 would
    // wrap.
    raw.insert(0, raw.size() < 5 ? 5 - raw.size() : 0, ' ');
    ASSERT_EQ(eng.size(), c.engLength) << c.count;
    ASSERT_EQ(raw.size(), c.rawLength) << c.count;
    const Slots slots = Convert({c.count});
    EXPECT_EQ(slots.eng, Padded(eng)) << c.count;
    EXPECT_EQ(slots.raw, Padded(raw)) << c.count;
  }
}

TEST(SlotWriters, LongTextsRunIntoTheNextSlot) {
  const Slots slots = Convert({65535, 7});
  // The first text is "8001.83\n" and a zero, 9 bytes; slot 1 starts at byte 7 and replaces the
  // last two.
  EXPECT_EQ(slots.eng, Padded("8001.83"
                              "0.85\n"));
  EXPECT_EQ(slots.raw, Padded("65535"
                              "   7\n"));
}

TEST(SlotWriters, ANegativeOrNotANumberValueMovesTheNextSlotEightBytesOn) {
  std::vector<char> eng(64, '\0');
  SlotState state;
  WriteEngSlot(state, -1.5F, eng, 0);
  WriteEngSlot(state, std::numeric_limits<float>::quiet_NaN(), eng, 1);
  WriteEngSlot(state, 2.0F, eng, 2);
  WriteEngSlot(state, 3.0F, eng, 3);
  // Each step is taken by the following call: 8 after -1.5, 8 after NaN (which fails >= 0) and 7
  // after 2.0. The step after 3.0 is not added yet.
  EXPECT_EQ(state.engOffset, 8 + 8 + 7);
  EXPECT_EQ(std::string(eng.begin(), eng.end()), Padded(Bytes("-1.50\n\0\0"
                                                              "nan\n\0\0\0\0"
                                                              "2.00\n\0\0"
                                                              "3.00\n",
                                                              28)));
}

TEST(SlotWriters, NeverWriteOutsideTheirBuffer) {
  // Slot 2 starts at byte 14 of a 16-byte buffer, slot 3 beyond it.
  const Slots slots = Convert({4095, 4095, 4095, 4095}, 16);
  EXPECT_EQ(slots.eng, "500.00\n500.00\n50");
  EXPECT_EQ(slots.raw, "4095\n4095\n4095\n4");

  // Every buffer end, through the in-place writes and the cut copies of both writers.
  const std::string eng =
      Padded(Bytes("500.00\n"
                   "0.85\n\0\0"
                   "8001.83"
                   "1.47\n\0",
                   27));
  const std::string raw = Padded("4095\n   7\n65535  12\n");
  // These sizes stay under the 45 bytes PutEngText needs to write in place, so 8001.83 goes
  // through its cut copy each time.
  for (std::size_t size = 1; size <= 40; ++size) {
    const Slots cut = Convert({4095, 7, 65535, 12}, size);
    EXPECT_EQ(cut.eng, eng.substr(0, size)) << size;
    EXPECT_EQ(cut.raw, raw.substr(0, size)) << size;
  }

  std::vector<char> tiny(3, 'x');
  SlotState state;
  // The longest text there is: 43 characters, line end and zero fill PutEngText's 45-byte local
  // exactly, and three bytes of it are copied.
  WriteEngSlot(state, -std::numeric_limits<float>::max(), tiny, 0);
  EXPECT_EQ(std::string(tiny.begin(), tiny.end()), "-34");
  std::vector<char> guarded(4, 'g');
  // An empty span over real memory: the room is 0, so nothing may be copied and the guard bytes
  // stay.
  WriteRawSlot(state, 65535, std::span<char>(guarded.data(), 0), 0);
  EXPECT_EQ(std::string(guarded.begin(), guarded.end()), "gggg");
}

// One whole conversion of `log` (padded to a full log with zeros) into the two texts.
Slots ConvertLog(const std::string& log, int position, int channel) {
  std::vector<std::uint8_t> bytes(kLogBytes, 0);
  std::copy(log.begin(),
            log.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(log.size(), kLogBytes)),
            bytes.begin());
  std::string eng(kEngTextBytes, '\0');
  std::string raw(kRawTextBytes, '\0');
  // If the conversion took these over, the engineering slots would start at byte 123 instead of 0.
  SlotState state{123, 456, -1.0F};  // left over from an earlier conversion
  int calls = 0;
  ConvertToSlots(SlotSource{bytes.data(), position, channel}, state, eng, raw,
                 [&calls](int sample) { EXPECT_EQ(sample, calls++); });
  EXPECT_EQ(calls, kSampleCount);
  return {std::move(eng), std::move(raw)};
}

TEST(ConvertToSlots, AWholeLogGivesTheFilesSlotBySlot) {
  struct Case {
    int position;
    int channel;
  };
  for (const Case c : {Case{0, 0}, Case{0, 11}, Case{1, 3}, Case{1, 11}}) {
    const Slots slots = ConvertLog(FullRangeLog(), c.position, c.channel);
    const std::vector<std::uint16_t> counts = CountsOf(FullRangeLog(), 12 * c.position + c.channel);
    EXPECT_TRUE(slots.eng == ExpectedEngFile(counts)) << c.position << " " << c.channel;
    EXPECT_TRUE(slots.raw == ExpectedRawFile(counts)) << c.position << " " << c.channel;
  }
  const Slots none = ConvertLog(FullRangeLog(), -1, 3);
  EXPECT_EQ(none.eng, std::string(kEngTextBytes, '\0'));
  EXPECT_EQ(none.raw, std::string(kRawTextBytes, '\0'));
}

TEST(ConvertToSlots, ConversionsOnManyThreadsAtOnceMatchOneAtATime) {
  // Different logs, modules and channels, each converted alone first, then all together.
  constexpr int kThreads = 8;
  std::vector<std::string> logs;
  std::vector<Slots> alone;
  for (int t = 0; t < kThreads; ++t) {
    // The logs differ in length, values and shift. The products wrap at 32 bits, which unsigned
    // arithmetic defines; t = 5 shifts by 8 and keeps the low 16 bits.
    logs.push_back(MakeLog(kLogSamples - 1000 * t, [t](int j, int v) {
      return static_cast<std::uint16_t>((j * 2654435761U + static_cast<unsigned>(v + t) * 40503U) >>
                                        (7 + t % 4));
    }));
    // (5 * t) % 12 gives eight different channels: 0, 5, 10, 3, 8, 1, 6, 11.
    alone.push_back(ConvertLog(logs.back(), t % 2, (5 * t) % 12));
  }
  std::vector<Slots> together(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    // Each thread writes its own element of a vector already at full size, so no lock is needed;
    // `t` is copied because the loop goes on changing it.
    threads.emplace_back([&, t] { together[t] = ConvertLog(logs[t], t % 2, (5 * t) % 12); });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_TRUE(together[t].eng == alone[t].eng) << "thread " << t;
    EXPECT_TRUE(together[t].raw == alone[t].raw) << "thread " << t;
  }
}

}  // namespace
