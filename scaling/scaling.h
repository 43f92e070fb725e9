// The linear map from a channel's raw count to its engineering value.
#pragma once

// Stores in `*result` the value of `count` on the range `low`..`high`: count 0 gives `low` and
// 2^bits - 1 gives `high` (up to a rounding step when high - low is not exact in double).
// Only the low 16 bits of `count` take part, read as 0..65535; larger counts are not clamped and
// give values above `high`. `bits` must be at least 1.
void ScaleCount(float high, float low, float* result, int count, int bits);
