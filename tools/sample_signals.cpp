/*
 * Builds a synthetic sample log of 24 channels, with a constant table giving each channel its
 * shape and numbers. SignalCount turns one table row and a sample number into a count by formula
 * alone, so samples can be asked for in any order and come out the same. Noise is hashed from
 * seed, sample and channel instead of drawn from a running generator. SampleLogBytes walks
 * samples, then channels, lays the faults over each count and appends its two bytes.
 */
#include "tools/sample_signals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

enum class Shape {
  kSine,
  kNoisySine,
  kTwoSines,
  kClippedSine,
  kRamp,
  kFallingRamp,
  kTriangle,
  kSquare,
  kPulse,
  kStairs,
  kNoise,
  kBellNoise,
  kConstant
};

// `period` is in samples; `mid` and `swing` are counts (`swing` is the amplitude, or the high
// level of a square wave and a pulse, whose low level is `mid`).
struct Signal {
  Shape shape;
  int period;
  double mid;
  double swing;
  const char* description;
};

// The row's position is the channel's `value`, so moving a row moves its signal in the log. Rows
// with period 0 must keep a shape that doesn't divide by the period; ramps, the triangle and pure
// noise ignore `mid` and `swing`.
constexpr Signal kSignals[kSignalChannels] = {
    {Shape::kSine, 1000, 2047.5, 1500, "sine, period 1,000"},
    {Shape::kSine, 6000, 2047.5, 2000, "sine, period 6,000"},
    {Shape::kSine, 60000, 2047.5, 2047.5, "sine, one period over the log"},
    {Shape::kRamp, 4096, 0, 0, "ramp 0-4,095, one count per sample"},
    {Shape::kSquare, 2000, 1000, 3000, "square wave 1,000 / 3,000, period 2,000"},
    {Shape::kNoise, 0, 0, 0, "noise over 0-4,095"},
    {Shape::kConstant, 0, 819, 0, "constant 819 (100.00)"},
    {Shape::kTriangle, 8190, 0, 0, "triangle touching 0 and 4,095, period 8,190"},
    {Shape::kSine, 100, 1000, 400, "sine, period 100, around 1,000"},
    {Shape::kNoisySine, 1000, 2047.5, 1000, "noisy sine, period 1,000"},
    {Shape::kPulse, 1200, 500, 3500, "pulse of 50 samples every 1,200"},
    {Shape::kFallingRamp, 60000, 0, 0, "ramp 4,095-0 over the log"},
    {Shape::kSine, 2000, 2047.5, 1800, "sine, period 2,000"},
    {Shape::kSine, 12000, 2047.5, 2000, "sine, period 12,000"},
    {Shape::kSine, 20000, 2047.5, 1000, "sine, period 20,000, small"},
    {Shape::kRamp, 8192, 0, 0, "ramp 0-4,095, one count per 2 samples"},
    {Shape::kSquare, 500, 0, 4095, "square wave 0 / 4,095, period 500"},
    {Shape::kBellNoise, 0, 0, 0, "noise around 2,048"},
    {Shape::kConstant, 0, 0, 0, "constant 0"},
    {Shape::kConstant, 0, 4095, 0, "constant 4,095"},
    {Shape::kSine, 250, 2047.5, 2000, "sine, period 250"},
    {Shape::kTwoSines, 600, 2047.5, 900, "two sines, periods 600 and 1,500"},
    {Shape::kClippedSine, 3000, 2047.5, 3000, "sine clipped at 0 and 4,095, period 3,000"},
    {Shape::kStairs, 3750, 0, 273, "16 stairs of 273 counts, 3,750 samples each"},
};

// A 64-bit mix of a counter (splitmix64), so that noise needs no state and any sample can be
// made on its own.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// A uniform count 0-4,095 for `draw` of `value` at `sample`.
int NoiseCount(int value, int sample, std::uint64_t seed, int draw) {
  // Each (sample, value, draw) gets its own key as long as value < 24 and draw < 4: sample 1,
  // value 17, draw 2 gives (24 + 17) * 4 + 2 = 166.
  const std::uint64_t key =
      (static_cast<std::uint64_t>(sample) * kSignalChannels + static_cast<std::uint64_t>(value)) *
          4 +
      static_cast<std::uint64_t>(draw);
  // The top 12 of 64 bits remain after the shift, hence 0-4,095.
  return static_cast<int>(Mix(Mix(seed) ^ key) >> 52);
}

double Wave(int sample, int period) {
  // The remainder is taken first, so the sine repeats exactly from one period to the next.
  return std::sin(2 * std::numbers::pi * (sample % period) / period);
}

std::uint16_t Clamped(double count) {
  // Rounds halves away from zero (2047.5 becomes 2048), then limits before narrowing; a negative
  // count would otherwise wrap to a large one.
  return static_cast<std::uint16_t>(std::clamp(std::lround(count), 0L, long{kMaxCount}));
}

}  // namespace

std::uint16_t SignalCount(int value, int sample, std::uint64_t seed) {
  const Signal& s = kSignals[value];
  switch (s.shape) {
    case Shape::kSine:
    case Shape::kClippedSine:
      return Clamped(s.mid + s.swing * Wave(sample, s.period));
    case Shape::kNoisySine:
      // The noise term spans -204.8 to +204.7 counts, so this channel stays clear of both limits.
      return Clamped(s.mid + s.swing * Wave(sample, s.period) +
                     (NoiseCount(value, sample, seed, 0) - 2048) / 10.0);
    case Shape::kTwoSines:
      return Clamped(s.mid + s.swing * (Wave(sample, s.period) + Wave(sample, 1500)));
    case Shape::kRamp:
      return static_cast<std::uint16_t>(sample % s.period * 4096 / s.period);
    case Shape::kFallingRamp:
      // Integer division makes steps: sample 7,499 gives 4095 - 511 = 3584 and sample 7,500 gives
      // 4095 - 512 = 3583.
      return static_cast<std::uint16_t>(kMaxCount - sample % s.period * 4096LL / s.period);
    case Shape::kTriangle: {
      // Both legs meet only because the period is 2 * 4095: t = 4095 gives 4095, t = 4096 gives
      // 8190 - 4096 = 4094.
      const int t = sample % s.period;
      return static_cast<std::uint16_t>(t <= kMaxCount ? t : s.period - t);
    }
    case Shape::kSquare:
      return Clamped(sample % s.period < s.period / 2 ? s.swing : s.mid);
    case Shape::kPulse:
      return Clamped(sample % s.period < 50 ? s.swing : s.mid);
    case Shape::kStairs:
      // The top stair is 15 * 273 = 4095, and 16 stairs of 3,750 samples fill 60,000.
      return Clamped(sample / s.period % 16 * s.swing);
    case Shape::kNoise:
      return static_cast<std::uint16_t>(NoiseCount(value, sample, seed, 0));
    case Shape::kBellNoise: {
      // The mean of four uniform draws leans towards the middle.
      int sum = 0;
      for (int draw = 0; draw < 4; ++draw) {
        sum += NoiseCount(value, sample, seed, draw);
      }
      return static_cast<std::uint16_t>(sum / 4);
    }
    case Shape::kConstant:
      return Clamped(s.mid);
  }
  return 0;
}

const char* SignalDescription(int value) {
  return kSignals[value].description;
}

std::string SampleLogBytes(int samples, std::uint64_t seed, std::span<const SignalFault> faults) {
  std::string log;
  log.reserve(static_cast<std::size_t>(samples) * kRecordBytes);
  for (int j = 0; j < samples; ++j) {
    for (int v = 0; v < kSignalChannels; ++v) {
      std::uint16_t count = SignalCount(v, j, seed);
      for (const SignalFault& fault : faults) {
        const bool hit =
            fault.value == v && (fault.kind == SignalFault::Kind::kStuck ||
                                 (fault.kind == SignalFault::Kind::kSpike && fault.sample == j) ||
                                 (fault.kind == SignalFault::Kind::kOver && j % kOverEvery == 0));
        if (fault.value == v && fault.kind == SignalFault::Kind::kLive) {
          count = SignalCount(0, j, seed);
        }
        // Without a hit the count so far is kept, including a kLive replacement or an earlier
        // fault. Fault counts aren't clamped, which lets kOver exceed 4,095.
        count = hit ? fault.count : count;
      }
      log += static_cast<char>(count & 0xFF);
      log += static_cast<char>(count >> 8);
    }
  }
  return log;
}
