// A column chunk's statistics from its values as they arrive: the least and greatest, NaNs left
// out as the format's order wants, in the PLAIN form the footer gives them.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "formats/parquet/column_chunk.h"

template <typename T>
struct ValueRange {
  bool any = false;
  T min{};
  T max{};
};

template <typename T>
void Widen(ValueRange<T>& range, T value) {
  if constexpr (std::is_floating_point_v<T>) {
    if (std::isnan(value)) {
      return;
    }
  }
  if (!range.any) {
    range = {true, value, value};
    return;
  }
  range.min = value < range.min ? value : range.min;
  range.max = range.max < value ? value : range.max;
}

// Returns the statistics of `range` with `nulls`.
template <typename T>
ChunkStatistics StatisticsOf(const ValueRange<T>& range, std::int64_t nulls) {
  static_assert(sizeof(T) <= sizeof(ChunkStatistics::min));
  ChunkStatistics statistics;
  statistics.nulls = nulls;
  if (!range.any) {
    return statistics;
  }
  T min = range.min;
  T max = range.max;
  // A zero bound is written as the zero that covers both signs: -0.0 low, +0.0 high.
  if constexpr (std::is_floating_point_v<T>) {
    if (min == 0) {
      min = -T{0};
    }
    if (max == 0) {
      max = T{0};
    }
  }
  statistics.any = true;
  statistics.size = sizeof(T);
  std::memcpy(statistics.min.data(), &min, sizeof min);
  std::memcpy(statistics.max.data(), &max, sizeof max);
  return statistics;
}
