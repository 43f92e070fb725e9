#include "python/frame_columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>

#include "core/sample_time.h"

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

std::string RateText(double rate) {
  // The shortest text that reads back as the double: the rate the caller wrote, as a rate's text.
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, rate);
  return {text, result.ptr};
}

std::string CheckRate(double rate) {
  if (!std::isfinite(rate) || rate <= 0) {
    return "the rate must be a number above 0";
  }
  return RateProblem(RateText(rate));
}

void FillSeconds(int samples, double rate, double* out) {
  for (int sample = 0; sample < samples; ++sample) {
    out[sample] = static_cast<double>(sample) / rate;
  }
}

bool FillNanoseconds(int samples, double rate, std::int64_t startSeconds, std::int64_t* out) {
  const std::optional<SampleRate> exact = RateFromText(RateText(rate));
  if (!exact) {
    return false;
  }
  const auto count = static_cast<std::size_t>(samples);
  std::vector<std::int64_t> times(count);
  std::vector<std::uint8_t> present(count);
  FillSampleTimes(startSeconds, *exact, 9, times, present);
  if (std::find(present.begin(), present.end(), 0) != present.end()) {
    return false;
  }
  std::copy(times.begin(), times.end(), out);
  return true;
}
