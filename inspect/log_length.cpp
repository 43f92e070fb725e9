/*
 * Splits a size into whole samples and spare bytes, then words it by comparing bytes, not samples,
 * with a full log.
 */
#include "inspect/log_length.h"

#include "core/log_layout.h"
#include "text/grouped_decimal.h"

std::string LengthFlag(std::uint64_t bytes, std::string_view used) {
  const std::uint64_t whole = bytes / kSampleBytes;
  const std::uint64_t rest = bytes % kSampleBytes;
  const std::string part =
      rest == 0 ? "" : " and " + GroupedDecimal(rest) + (rest == 1 ? " byte" : " bytes");
  if (bytes < kLogBytes) {
    return "short: " + GroupedDecimal(whole) + " of " + GroupedDecimal(kSampleCount) + " samples" +
           part;
  }
  // One spare byte is enough: 2,880,001 bytes hold 60,000 whole samples yet count as long.
  if (bytes > kLogBytes) {
    return "long: " + GroupedDecimal(whole) + " samples" + part + ", " +
           GroupedDecimal(kSampleCount) + " " + std::string(used);
  }
  return "";
}
