// The text that C's "%.2f" gives a float, but rounded half away from zero on the float's exact
// value (C libraries round an exact tie to even: 4152.625 must give "4152.63", not "4152.62").
#pragma once

#include <cstddef>

// Room that every text of FormatTwoDecimals fits in: a sign, the 39 digits of the largest float,
// the point and two decimals.
inline constexpr std::size_t kTwoDecimalsMax = 44;

// Writes the text of `value` to `out` (room for kTwoDecimalsMax characters, no terminating zero)
// and returns its length. A set sign bit gives a minus sign ("-0.00" for -0.004 and for -0.0);
// non-finite values give "inf", "-inf", "nan" or "-nan".
std::size_t FormatTwoDecimals(float value, char* out);
