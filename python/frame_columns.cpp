/*
 * Turns the channels picked from one log into named columns, and fills arrays the caller owns with
 * their counts, the floats scaled from them, or the samples' times. ChooseFrameColumns makes the
 * CsvColumn list that the column fillers walk, and each filler finds a count in `log` by
 * ValueIndex from sample, position and channel. A rate passes CheckRate before FrameRateOf splits
 * it into a double, which FillSeconds divides by, and a decimal, from which FillNanoseconds gets
 * its times.
 */
#include "python/frame_columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <span>

#include "python/product_scale.h"

FrameColumns ChooseFrameColumns(const std::vector<ChannelPick>& picks, std::uint16_t id,
                                ChannelNaming naming) {
  FrameColumns frame;
  for (const ChannelPick& pick : picks) {
    // Added in 32 bits: id 65535 at position 1 gives module 65536, which the id's own 16 bits
    // could not hold.
    const std::uint32_t module = std::uint32_t{id} + static_cast<std::uint32_t>(pick.position);
    frame.columns.push_back({pick.position, pick.channel, module});
    frame.names.push_back(ChannelName(naming, module, pick.position, pick.channel));
  }
  return frame;
}

void FillValueColumn(const std::uint8_t* log, int samples, const CsvColumn& column, float* out) {
  for (int sample = 0; sample < samples; ++sample) {
    out[sample] =
        ScaleCountByProduct(CountAt(log, ValueIndex(sample, column.position, column.channel)));
  }
}

void FillCountColumn(const std::uint8_t* log, int samples, const CsvColumn& column,
                     std::uint16_t* out) {
  for (int sample = 0; sample < samples; ++sample) {
    out[sample] = CountAt(log, ValueIndex(sample, column.position, column.channel));
  }
}

void FillValueColumns(const std::uint8_t* log, int samples, const std::vector<CsvColumn>& columns,
                      float* out, std::size_t stride) {
  for (const CsvColumn& column : columns) {
    FillValueColumn(log, samples, column, out);
    // With a stride of 100 and 60 samples the second column starts at out[100], and out[60] to
    // out[99] keep what they held.
    out += stride;
  }
}

void FillCountColumns(const std::uint8_t* log, int samples, const std::vector<CsvColumn>& columns,
                      std::uint16_t* out, std::size_t stride) {
  for (const CsvColumn& column : columns) {
    FillCountColumn(log, samples, column, out);
    out += stride;
  }
}

FrameRate FrameRateOf(double rate) {
  char text[32];
  // The shortest form of a double takes at most 24 characters, so 32 suffice and the error code
  // needs no look.
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, rate);
  const std::string_view shortest(text, static_cast<std::size_t>(written.ptr - text));
  return {rate, RateFromText(shortest).value_or(SampleRate{1, 0, rate})};
}

std::string CheckRate(double rate) {
  // NaN fails every comparison, so `rate <= 0` alone would let it pass.
  if (!std::isfinite(rate) || rate <= 0) {
    return "the rate must be a number above 0";
  }
  char text[32];
  const std::to_chars_result written = std::to_chars(text, text + sizeof text, rate);
  return RateProblem(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
}

void FillSeconds(int samples, double rate, double* out) {
  for (int sample = 0; sample < samples; ++sample) {
    out[sample] = static_cast<double>(sample) / rate;
  }
}

void FillNanoseconds(int samples, const SampleRate& rate, std::optional<std::int64_t> startSeconds,
                     std::int64_t* out, std::span<std::uint8_t> present) {
  const auto count = static_cast<std::size_t>(samples);
  if (!startSeconds) {
    std::fill_n(out, count, kNoTime);
    return;
  }
  FillSampleTimes(*startSeconds, rate, 9, std::span<std::int64_t>(out, count),
                  present.first(count));
  for (std::size_t sample = 0; sample < count; ++sample) {
    // An array of datetime64 has no mask beside it, so a missing time must be written into the
    // array itself.
    out[sample] = present[sample] != 0 ? out[sample] : kNoTime;
  }
}
