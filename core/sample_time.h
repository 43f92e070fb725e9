// A rate as --rate and the Python module take it, and the times of samples at that rate: the
// log's start (device's clock, no zone, proleptic Gregorian) plus sample / rate, computed exactly
// from the rate's decimal digits and cut to a whole tick (truncated, never rounded up), so that
// every unit and every format gives one instant: a tick of 10^-6 s is the 10^-9 s tick with its
// last three digits dropped.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/log_start.h"

// GCC's and Clang's 128-bit integers, on every 64-bit target that builds this program.
__extension__ using RateDigits = unsigned __int128;

// The most significant digits a rate may have: every time is then exact in 128-bit integers.
inline constexpr int kRateDigitsMax = 36;

// A rate as written: digits x 10^exponent, the digits without trailing zeros.
struct SampleRate {
  RateDigits digits = 0;
  int exponent = 0;
  double perSecond = 0.0;  // the nearest double, for time_s = sample / rate
};

// Returns "" when `text` is a rate (a + sign or none, digits with at most one point, an exponent
// such as e3 or E-2; above 0, at most kRateDigitsMax significant digits, and small enough that
// sample / rate of every sample is a finite double), else the reason, naming the text.
std::string RateProblem(std::string_view text);

// Returns the rate `text` writes, or none where RateProblem gives a reason.
std::optional<SampleRate> RateFromText(std::string_view text);

// Returns the seconds from 1970-01-01 00:00:00 to `start`, in the proleptic Gregorian calendar.
std::int64_t StartSeconds(const LogStart& start);

// Returns the fewest fraction digits (0-9) that hold the instant of every sample at `rate`
// exactly, or 9 when none up to 9 do.
int ExactFractionDigits(const SampleRate& rate);

// Writes the time of samples 0 to times.size() - 1 of a log that started `startSeconds` after
// 1970, in ticks of 10^-tickDigits s (tickDigits 0-9) since 1970, and sets present[s] to 1, or
// to 0 (leaving times[s] 0) where that sample's time does not fit 64 bits. `present` has the
// size of `times`, at most 2^31 samples.
void FillSampleTimes(std::int64_t startSeconds, const SampleRate& rate, int tickDigits,
                     std::span<std::int64_t> times, std::span<std::uint8_t> present);
