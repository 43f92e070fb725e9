// The time of a sample in nanoseconds since 1970-01-01 00:00:00 of the device's clock (no zone):
// the log's start plus round(sample x 10^9 / rate), in integers, so that no double's rounding
// moves a nanosecond.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/log_start.h"

// A rate as written: digits x 10^exponent, the digits without trailing zeros.
struct DecimalRate {
  std::uint64_t digits = 0;
  int exponent = 0;
};

// Returns the rate that `text` writes in plain decimal (as --rate takes it: a + sign or none,
// digits with at most one point, an exponent such as e3 or E-2), or none when it is not such a
// number or is zero. Beyond 19 significant digits the rest round the 19th (half up).
std::optional<DecimalRate> DecimalRateFromText(std::string_view text);

// Returns the start's nanoseconds since 1970-01-01T00:00:00, or none outside the years that 64
// bits of nanoseconds hold (1677-09-21 to 2262-04-11).
std::optional<std::int64_t> StartNanoseconds(const LogStart& start);

// Returns round(sample x 10^9 / rate), halves up, or none when it does not fit 63 bits.
std::optional<std::int64_t> SampleOffsetNanoseconds(std::int64_t sample, const DecimalRate& rate);
