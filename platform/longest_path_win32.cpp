#include "platform/longest_path.h"

namespace {

// The limit of the wide-character file functions, with a "\\?\" start.
constexpr std::size_t kLongestWidePath = 32767;

}  // namespace

std::size_t LongestPathUnits() {
  return kLongestWidePath;
}

std::size_t LongestPathBytes() {
  // No UTF-16 unit takes more than three bytes of UTF-8 (a pair of them takes four).
  return 3 * kLongestWidePath;
}
