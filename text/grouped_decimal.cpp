/*
 * Turns counts into comma-grouped decimal text, which byte sizes reuse.
 */
#include "text/grouped_decimal.h"

#include <cstddef>

std::string GroupedDecimal(unsigned long long count) {
  std::string digits = std::to_string(count);
  // Going right to left keeps pending positions valid: 1234567, 1234,567, 1,234,567.
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, 1, ',');
  }
  return digits;
}

std::string ByteCount(unsigned long long bytes) {
  return GroupedDecimal(bytes) + (bytes == 1 ? " byte" : " bytes");
}
