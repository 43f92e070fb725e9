/*
 * Gives one limit for both, as a unit is a byte here.
 */
#include <climits>

#include "platform/longest_path.h"

std::size_t LongestPathUnits() {
  return PATH_MAX - 1;
}

std::size_t LongestPathBytes() {
  return LongestPathUnits();
}
