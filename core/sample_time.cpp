#include "core/sample_time.h"

#include <chrono>
#include <limits>

namespace {

// GCC's and Clang's 128-bit integers, on every 64-bit target that builds this program.
__extension__ using Wide = unsigned __int128;

constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
constexpr std::uint64_t kDigitsMax = 10000000000000000000ULL;  // 10^19, above any 19 digits
constexpr Wide kWideMax = ~Wide{0};

// Returns value x 10^power, or none past 128 bits.
std::optional<Wide> TimesPowerOfTen(Wide value, int power) {
  for (int k = 0; k < power; ++k) {
    if (value > kWideMax / 10) {
      return std::nullopt;
    }
    value *= 10;
  }
  return value;
}

}  // namespace

std::optional<DecimalRate> DecimalRateFromText(std::string_view text) {
  std::size_t at = text.starts_with('+') ? 1 : 0;
  DecimalRate rate;
  int significant = 0;
  bool roundUp = false;
  bool point = false;
  bool anyDigit = false;
  int dropped = 0;  // significant digits past the 19th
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
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (significant == 0 && digit == 0) {
      rate.exponent -= point ? 1 : 0;
      continue;
    }
    if (significant < 19) {
      rate.digits = rate.digits * 10 + digit;
      ++significant;
      rate.exponent -= point ? 1 : 0;
    } else {
      // The first digit dropped rounds the 19th; those before the point still count as tens.
      roundUp = dropped == 0 ? digit >= 5 : roundUp;
      ++dropped;
      rate.exponent += point ? 0 : 1;
    }
  }
  if (!anyDigit) {
    return std::nullopt;
  }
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
  if (roundUp && ++rate.digits == kDigitsMax) {
    rate.digits /= 10;
    ++rate.exponent;
  }
  if (rate.digits == 0) {
    return std::nullopt;
  }
  while (rate.digits % 10 == 0) {
    rate.digits /= 10;
    ++rate.exponent;
  }
  return rate;
}

std::optional<std::int64_t> StartNanoseconds(const LogStart& start) {
  using std::chrono::day;
  using std::chrono::month;
  using std::chrono::year;
  const std::chrono::sys_days days{year{start.year} / month{static_cast<unsigned>(start.month)} /
                                   day{static_cast<unsigned>(start.day)}};
  const std::int64_t seconds = std::int64_t{days.time_since_epoch().count()} * 86400 +
                               std::int64_t{start.hour} * 3600 + std::int64_t{start.minute} * 60 +
                               start.second;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  if (seconds > kMax / kNanosecondsPerSecond || seconds < kMin / kNanosecondsPerSecond) {
    return std::nullopt;
  }
  return seconds * kNanosecondsPerSecond;
}

std::optional<std::int64_t> SampleOffsetNanoseconds(std::int64_t sample, const DecimalRate& rate) {
  if (sample < 0 || rate.digits == 0) {
    return std::nullopt;
  }
  // sample x 10^9 / (digits x 10^exponent) = numerator / denominator, the tens on one side.
  const int power = 9 - rate.exponent;
  std::optional<Wide> numerator = static_cast<Wide>(sample);
  std::optional<Wide> denominator = static_cast<Wide>(rate.digits);
  if (power >= 0) {
    numerator = TimesPowerOfTen(*numerator, power);
  } else {
    denominator = TimesPowerOfTen(*denominator, -power);
  }
  if (!denominator || *denominator > kWideMax / 2) {
    // Beyond 2^127 the quotient of any int64 sample is below a half.
    return std::int64_t{0};
  }
  if (!numerator || *numerator > kWideMax / 2 - *denominator) {
    return std::nullopt;
  }
  const Wide rounded = (2 * *numerator + *denominator) / (2 * *denominator);
  if (rounded > static_cast<Wide>(std::numeric_limits<std::int64_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(rounded);
}
