/*
 * Checks the generated log mostly through its bytes, so that waveform formulas, channel order and
 * byte order are tested together. CountInBytes decodes one count, and the tests compare such
 * counts with hand-worked values, with a log of another seed, or with the same log without faults.
 * The noise distribution test calls SignalCount directly. Fixed seeds make each run repeat the
 * same numbers.
 */
#include "tools/sample_signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

constexpr std::uint64_t kSeed = 1;

std::uint16_t CountInBytes(const std::string& log, int sample, int value) {
  // The record layout is written out as 48 and 2 instead of taken from the header's constants, so
  // a changed layout shows up as a failure.
  const std::size_t at =
      static_cast<std::size_t>(sample) * 48 + static_cast<std::size_t>(value) * 2;
  // The casts to unsigned char matter where char is signed: a byte such as 0xFF would otherwise
  // extend to -1 and spoil the high byte.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(log[at]) |
                                    static_cast<unsigned char>(log[at + 1]) << 8);
}

TEST(SampleSignals, EveryChannelStaysInTwelveBitsAndDiffersFromTheOthers) {
  const std::string log = SampleLogBytes(kFullLogSamples, kSeed);
  ASSERT_EQ(log.size(), 2880000U);
  // Holds whole channels, so two channels with identical counts throughout would collapse into one
  // entry and leave the set short of 24.
  std::set<std::vector<std::uint16_t>> distinct;
  for (int v = 0; v < kSignalChannels; ++v) {
    SCOPED_TRACE(v);
    std::vector<std::uint16_t> counts;
    counts.reserve(kFullLogSamples);
    for (int j = 0; j < kFullLogSamples; ++j) {
      counts.push_back(CountInBytes(log, j, v));
    }
    EXPECT_LE(*std::max_element(counts.begin(), counts.end()), 4095);
    distinct.insert(counts);
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kSignalChannels));
}

TEST(SampleSignals, RecognisableValuesLandAtTheirBytes) {
  // The log must reach past the largest sample in the table below, 8,999.
  const std::string log = SampleLogBytes(9000, kSeed);
  struct Case {
    int sample;
    int value;
    std::uint16_t count;
  };
  // Cases sit at peaks, edges and wraps. The sine at sample 250 is 2047.5 + 1500 = 3547.5, rounded
  // to 3548; the half-speed ramp at sample 7 is 7 * 4096 / 8192 = 3.5, cut to 3.
  const Case cases[] = {
      {0, 3, 0},       {3, 3, 3},        {4095, 3, 4095},  {4096, 3, 0},  // ramp
      {0, 6, 819},     {8999, 6, 819},                                    // constant 819
      {0, 7, 0},       {4095, 7, 4095},  {4096, 7, 4094},  {8190, 7, 0},  // triangle
      {0, 4, 3000},    {999, 4, 3000},   {1000, 4, 1000},                 // square
      {0, 10, 3500},   {49, 10, 3500},   {50, 10, 500},    {1200, 10, 3500},
      {0, 11, 4095},   {7499, 11, 3584}, {7500, 11, 3583},  // falling ramp
      {250, 0, 3548},  {750, 0, 548},    {0, 0, 2048},      // sine of 1,000
      {0, 15, 0},      {7, 15, 3},                          // half-speed ramp
      {0, 16, 4095},   {250, 16, 0},                        // full-scale square
      {0, 18, 0},      {0, 19, 4095},                       // constants
      {3749, 23, 0},   {3750, 23, 273},                     // stairs
      {750, 22, 4095}, {2250, 22, 0},                       // clipped sine
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountInBytes(log, c.sample, c.value), c.count)
        << "sample " << c.sample << ", value " << c.value;
  }
}

TEST(SampleSignals, OnlyTheNoiseDependsOnTheSeed) {
  const std::string one = SampleLogBytes(2000, 1);
  EXPECT_EQ(one, SampleLogBytes(2000, 1));
  const std::string other = SampleLogBytes(2000, 2);
  // Uniform noise, the noisy sine and the bell noise.
  const std::set<int> noisy = {5, 9, 17};
  for (int v = 0; v < kSignalChannels; ++v) {
    int differing = 0;
    for (int j = 0; j < 2000; ++j) {
      differing += CountInBytes(one, j, v) != CountInBytes(other, j, v) ? 1 : 0;
    }
    if (noisy.count(v) != 0) {
      // Two seeds can agree on a sample by chance, so only more than half of the 2,000 samples has
      // to differ.
      EXPECT_GT(differing, 1000) << v;
    } else {
      EXPECT_EQ(differing, 0) << v;
    }
  }
}

TEST(SampleSignals, NoiseCoversTheRangeAndTheBellLeansToTheMiddle) {
  int low = 0;
  int high = 0;
  int bellMiddle = 0;
  for (int j = 0; j < kFullLogSamples; ++j) {
    const int uniform = SignalCount(5, j, kSeed);
    low += uniform < 1024 ? 1 : 0;
    high += uniform >= 3072 ? 1 : 0;
    const int bell = SignalCount(17, j, kSeed);
    bellMiddle += bell >= 1024 && bell < 3072 ? 1 : 0;
  }
  // A quarter of uniform draws falls in each quarter of the range; the mean of four uniform
  // draws stays in the middle half about 94% of the time.
  EXPECT_NEAR(low, 15000, 600);
  EXPECT_NEAR(high, 15000, 600);
  // 54,000 is 90% of the samples, which leaves room below the expected 94%; uniform noise would
  // reach only about half.
  EXPECT_GT(bellMiddle, 54000);
}

TEST(SampleSignals, ALogOfNoSamplesIsEmpty) {
  EXPECT_TRUE(SampleLogBytes(0, kSeed).empty());
  EXPECT_EQ(SampleLogBytes(1000, kSeed).size(), 48000U);
}

TEST(SampleSignals, FaultsChangeTheirChannelOnlyAndTheLastWins) {
  using Kind = SignalFault::Kind;
  // Channel 14 appears twice on purpose: the spike comes after the stuck fault and so shows
  // through at sample 1,234. In the reverse order the stuck 0 would cover it.
  const SignalFault faults[] = {
      {Kind::kStuck, 14, 0, 0},         // module 1 ch 2 dead
      {Kind::kSpike, 14, 65535, 1234},  // then one sample of it high
      {Kind::kStuck, 4, 3000, 0},       // module 0 ch 4 stuck
      {Kind::kOver, 21, 5000, 0},       // module 1 ch 9 above 12 bits every 1,000th sample
      {Kind::kSpike, 1, 4095, 0},       // module 0 ch 1 at its first sample
      {Kind::kLive, 6, 0, 0},           // module 0 ch 6, constant, takes ch 0's sine
  };
  // 3,001 samples include sample 3,000, so the kOver fault hits four times: at 0, 1,000, 2,000 and
  // 3,000.
  const std::string plain = SampleLogBytes(3001, kSeed);
  const std::string faulty = SampleLogBytes(3001, kSeed, faults);
  ASSERT_EQ(faulty.size(), plain.size());
  for (int j = 0; j < 3001; ++j) {
    for (int v = 0; v < kSignalChannels; ++v) {
      // Starts from the fault-free count, so untouched channels, and samples between the hits on
      // 21 and 1, must match the plain log.
      int expected = CountInBytes(plain, j, v);
      if (v == 14) {
        expected = j == 1234 ? 65535 : 0;
      } else if (v == 4) {
        expected = 3000;
      } else if (v == 21 && j % 1000 == 0) {
        expected = 5000;
      } else if (v == 1 && j == 0) {
        expected = 4095;
      } else if (v == 6) {
        expected = CountInBytes(plain, j, 0);
      }
      // ASSERT stops at the first mismatch; EXPECT could report up to 72,024 of them.
      ASSERT_EQ(CountInBytes(faulty, j, v), expected) << j << " " << v;
    }
  }
}

}  // namespace
