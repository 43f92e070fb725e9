#include "python/frame_columns.h"

#include <cmath>
#include <limits>

#include "python/product_scale.h"

FrameColumns ChooseFrameColumns(const std::vector<ChannelPick>& picks, std::uint16_t id) {
  FrameColumns frame;
  for (const ChannelPick& pick : picks) {
    frame.columns.push_back({pick.position, pick.channel,
                             std::uint32_t{id} + static_cast<std::uint32_t>(pick.position)});
  }
  // The names are the CSV header's fields after "sample".
  const std::string header = CsvHeader(frame.columns, CsvFormat{});
  std::string field;
  bool first = true;
  for (const char c : header) {
    if (c != ',' && c != '\n') {
      field += c;
      continue;
    }
    if (!first) {
      frame.names.push_back(field);
    }
    first = false;
    field.clear();
  }
  return frame;
}

void FillValueColumns(const std::uint8_t* log, int samples, const std::vector<CsvColumn>& columns,
                      float* out) {
  for (const CsvColumn& column : columns) {
    for (int sample = 0; sample < samples; ++sample) {
      *out++ =
          ScaleCountByProduct(CountAt(log, ValueIndex(sample, column.position, column.channel)));
    }
  }
}

void FillCountColumns(const std::uint8_t* log, int samples, const std::vector<CsvColumn>& columns,
                      std::uint16_t* out) {
  for (const CsvColumn& column : columns) {
    for (int sample = 0; sample < samples; ++sample) {
      *out++ = CountAt(log, ValueIndex(sample, column.position, column.channel));
    }
  }
}

std::string CheckRate(double rate) {
  if (!std::isfinite(rate) || rate <= 0) {
    return "the rate must be a number above 0";
  }
  if (!std::isfinite((kSampleCount - 1) / rate)) {
    return "the rate is too small: the samples' times would overflow";
  }
  return "";
}

void FillSeconds(int samples, double rate, double* out) {
  for (int sample = 0; sample < samples; ++sample) {
    out[sample] = static_cast<double>(sample) / rate;
  }
}

bool FillNanoseconds(int samples, double rate, std::int64_t startSeconds, std::int64_t* out) {
  // The start and every sample's offset from it in whole nanoseconds, added in 64 bits: the last
  // sample's time, the latest, decides. Their least value is NaT, below any start held here.
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kSecond = 1000000000;
  if (startSeconds > kMax / kSecond || startSeconds < -(kMax / kSecond)) {
    return false;
  }
  const std::int64_t startNanoseconds = startSeconds * kSecond;
  const auto offset = [rate](int sample) {
    return static_cast<double>(sample) / rate * static_cast<double>(kSecond);
  };
  // 2^63 and above do not round into 64 bits; a start before 1970 leaves room for any offset.
  const double last = offset(samples > 0 ? samples - 1 : 0);
  if (!(last < 0x1p63) || (startNanoseconds > 0 && std::llround(last) > kMax - startNanoseconds)) {
    return false;
  }
  for (int sample = 0; sample < samples; ++sample) {
    out[sample] = startNanoseconds + std::llround(offset(sample));
  }
  return true;
}

std::int64_t SecondsSinceEpoch(int year, int month, int day, int hour, int minute, int second) {
  // Days from the civil date in the proleptic Gregorian calendar, years counted from March.
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yearOfEra = y - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  const std::int64_t days = era * 146097 + dayOfEra - 719468;
  return ((days * 24 + hour) * 60 + minute) * 60 + second;
}
