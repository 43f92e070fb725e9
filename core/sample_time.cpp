#include "core/sample_time.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/log_layout.h"

namespace {

__extension__ using Wide = unsigned __int128;
__extension__ using SignedWide = __int128;

// 10^36, 10^37: digits below the first leave room for a remainder times 10 below the second.
constexpr Wide kDigitsBound = static_cast<Wide>(1000000000000000000ULL) * 1000000000000000000ULL;
constexpr Wide kRemainderBound = kDigitsBound * 10;
// Ticks a sample at or above 2^70 put every later sample past 64 bits from any start held here
// (the earliest, year 0, is above -2^66 nanoseconds).
constexpr Wide kStepCap = Wide{1} << 70;

struct ParsedRate {
  Wide digits = 0;
  int exponent = 0;
  int significant = 0;  // digits given, leading and trailing zeros not counted
};

// Reads the grammar of a rate; none when `text` is not one.
std::optional<ParsedRate> ParseRateText(std::string_view text) {
  std::size_t at = text.starts_with('+') ? 1 : 0;
  ParsedRate rate;
  bool point = false;
  bool anyDigit = false;
  int zeros = 0;  // zeros after the last nonzero digit, held back until a nonzero digit follows
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') {
      break;
    }
    anyDigit = true;
    rate.exponent -= point ? 1 : 0;
    if (c == '0') {
      zeros += rate.significant > 0 ? 1 : 0;
      continue;
    }
    // Digits past the bound are only counted: the rate is refused for them.
    for (; zeros > 0; --zeros) {
      rate.digits = rate.significant < kRateDigitsMax ? rate.digits * 10 : rate.digits;
      ++rate.significant;
    }
    rate.digits = rate.significant < kRateDigitsMax ? rate.digits * 10 + (c - '0') : rate.digits;
    ++rate.significant;
  }
  if (!anyDigit) {
    return std::nullopt;
  }
  rate.exponent += zeros;
  if (at < text.size()) {
    if (text[at] != 'e' && text[at] != 'E') {
      return std::nullopt;
    }
    ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      negative = text[at] == '-';
      ++at;
    }
    if (at == text.size()) {
      return std::nullopt;
    }
    int exponent = 0;
    for (; at < text.size(); ++at) {
      if (text[at] < '0' || text[at] > '9') {
        return std::nullopt;
      }
      // Exponents beyond any double's are held at a bound that keeps every sum in an int.
      exponent = exponent < 100000 ? exponent * 10 + (text[at] - '0') : exponent;
    }
    rate.exponent += negative ? -exponent : exponent;
  }
  return rate;
}

// The nearest double of a rate's text that ParseRateText took.
double RateDouble(std::string_view text) {
  // strtod needs a terminated string; the grammar has no character strtod would read otherwise.
  const std::string copy(text);
  return std::strtod(copy.c_str(), nullptr);
}

// Ticks a sample, as a whole part and a fraction remainder / denominator.
struct Step {
  Wide whole = 0;  // capped at kStepCap
  Wide remainder = 0;
  Wide denominator = 1;  // below kRemainderBound
};

// Returns 10^tickDigits / rate as a Step.
Step StepOf(const SampleRate& rate, int tickDigits) {
  Step step;
  const int power = tickDigits - rate.exponent;
  if (power < 0) {
    // 1 / (digits x 10^-power): a denominator beyond the bound leaves every offset of a sample
    // below 2^63 under one tick.
    Wide denominator = rate.digits;
    for (int k = 0; k < -power; ++k) {
      if (denominator >= kRemainderBound / 10) {
        return Step{0, 0, 1};
      }
      denominator *= 10;
    }
    step.denominator = denominator;
    step.whole = 1 / denominator;
    step.remainder = 1 % denominator;
    return step;
  }
  // 10^power / digits by long division, the remainder below digits < 10^36.
  step.denominator = rate.digits;
  step.whole = 1 / rate.digits;
  step.remainder = 1 % rate.digits;
  for (int k = 0; k < power && step.whole < kStepCap; ++k) {
    const Wide tens = step.remainder * 10;
    step.whole = step.whole * 10 + tens / step.denominator;
    step.remainder = tens % step.denominator;
  }
  if (step.whole >= kStepCap) {
    step.whole = kStepCap;
  }
  return step;
}

}  // namespace

std::string RateProblem(std::string_view text) {
  // Appended, not "'" + ...: GCC 12 warns of an overlap that cannot be in `literal + string`.
  std::string quoted = "'";
  quoted += text;
  quoted += "'";
  const std::optional<ParsedRate> parsed = ParseRateText(text);
  if (!parsed || parsed->digits == 0) {
    return "the rate must be a number above 0, not " + quoted;
  }
  if (parsed->significant > kRateDigitsMax) {
    return "the rate " + std::string(text) + " has more than " + std::to_string(kRateDigitsMax) +
           " significant digits, more than the samples' times can be computed exactly with";
  }
  const double rate = RateDouble(text);
  if (!std::isfinite(rate) || rate <= 0) {
    return "the rate must be a number above 0, not " + quoted;
  }
  if (!std::isfinite((kSampleCount - 1) / rate)) {
    return "the rate " + std::string(text) + " is too small: the samples' times would overflow";
  }
  return "";
}

std::optional<SampleRate> RateFromText(std::string_view text) {
  if (!RateProblem(text).empty()) {
    return std::nullopt;
  }
  const std::optional<ParsedRate> parsed = ParseRateText(text);
  SampleRate rate{parsed->digits, parsed->exponent, RateDouble(text)};
  while (rate.digits % 10 == 0) {
    rate.digits /= 10;
    ++rate.exponent;
  }
  return rate;
}

std::int64_t StartSeconds(const LogStart& start) {
  // Days from the civil date, years counted from March so that a leap day ends its year.
  const std::int64_t y = start.year - (start.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear =
      (153 * (start.month + (start.month > 2 ? -3 : 9)) + 2) / 5 + start.day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const std::int64_t days = era * 146097 + dayOfEra - 719468;
  return ((days * 24 + start.hour) * 60 + start.minute) * 60 + start.second;
}

int ExactFractionDigits(const SampleRate& rate) {
  for (int digits = 0; digits < 9; ++digits) {
    const Step step = StepOf(rate, digits);
    if (step.remainder == 0 && step.whole < kStepCap) {
      return digits;
    }
  }
  return 9;
}

void FillSampleTimes(std::int64_t startSeconds, const SampleRate& rate, int tickDigits,
                     std::span<std::int64_t> times, std::span<std::uint8_t> present) {
  const Step step = StepOf(rate, tickDigits);
  SignedWide tick = startSeconds;
  for (int k = 0; k < tickDigits; ++k) {
    tick *= 10;
  }
  // Sample by sample, the remainder carried: no division a sample. Below 2^31 samples of at most
  // 2^70 ticks each, every sum stays far inside 127 bits.
  Wide remainder = 0;
  constexpr SignedWide kMin = std::numeric_limits<std::int64_t>::min();
  constexpr SignedWide kMax = std::numeric_limits<std::int64_t>::max();
  for (std::size_t sample = 0; sample < times.size(); ++sample) {
    const bool fits = tick >= kMin && tick <= kMax;
    times[sample] = fits ? static_cast<std::int64_t>(tick) : 0;
    present[sample] = fits ? 1 : 0;
    tick += static_cast<SignedWide>(step.whole);
    remainder += step.remainder;
    if (remainder >= step.denominator) {
      remainder -= step.denominator;
      ++tick;
    }
  }
}
