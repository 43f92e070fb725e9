// The longest path the system takes: a longer one is refused before any file is looked for.
#pragma once

#include <cstddef>

// Returns the longest path in the units of a native name (see native_text.h): PATH_MAX less its
// ending zero on POSIX, 32,767 UTF-16 units on Windows.
std::size_t LongestPathUnits();

// Returns the most bytes that NameBytes gives for a path of LongestPathUnits() units.
std::size_t LongestPathBytes();
