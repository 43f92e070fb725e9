/*
 * Runs byte strings through the decoder under both surrogate rules and compares all the points
 * found. PointsOf turns each string into a list, so a case checks the lengths returned as well as
 * the points: a wrong length would shift the steps after it. Each row holds one list for each
 * rule, and the two differ only where surrogates stand.
 */
#include "text/utf8_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The code points the decoder finds in `bytes`, stepping one byte past each refused one (as every
// caller does), which it gives as 0xFFFD.
std::vector<std::uint32_t> PointsOf(const std::string& bytes, Surrogates surrogates) {
  std::vector<std::uint32_t> points;
  for (std::size_t at = 0; at < bytes.size();) {
    std::uint32_t point = 0;
    const std::size_t length = Utf8SequenceAt(bytes, at, surrogates, point);
    // A U+FFFD really present in the bytes would look the same here, so no case holds one.
    points.push_back(length == 0 ? 0xFFFD : point);
    at += length == 0 ? 1 : length;
  }
  return points;
}

TEST(Utf8SequenceAt, WellFormedSequencesAndTheSurrogatesOfEachKind) {
  constexpr std::uint32_t x = 0xFFFD;
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::uint32_t> utf8;  // with Surrogates::kRefused
    std::vector<std::uint32_t> wtf8;  // with Surrogates::kLone
  };
  // A refused character gives as many x as it has bytes: F4 90 80 80 is refused at its lead as
  // 0x110000, and then each continuation byte is refused as a lead.
  const Case cases[] = {
      {"one of each length",
       "a\xC3\xA9\xE2\x96\x81\xF0\x9F\x98\x80",
       {'a', 0xE9, 0x2581, 0x1F600},
       {'a', 0xE9, 0x2581, 0x1F600}},
      {"the last point", "\xF4\x8F\xBF\xBF", {0x10FFFF}, {0x10FFFF}},
      {"past the last point", "\xF4\x90\x80\x80", {x, x, x, x}, {x, x, x, x}},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF", {x, x, x, x, x}, {x, x, x, x, x}},
      {"cut short", "\xE2\x96", {x, x}, {x, x}},
      {"a stray continuation byte", "\x80z", {x, 'z'}, {x, 'z'}},
      {"a lone high surrogate", "a\xED\xA0\x80z", {'a', x, x, x, 'z'}, {'a', 0xD800, 'z'}},
      {"a lone low surrogate", "\xED\xBF\xBF", {x, x, x}, {0xDFFF}},
      {"a low surrogate before a high one",
       "\xED\xB0\x80\xED\xA0\x80",
       {x, x, x, x, x, x},
       {0xDC00, 0xD800}},
      // U+10000 as two surrogates: only its four bytes stand for it.
      {"a high surrogate then a low one",
       "\xED\xA0\x80\xED\xB0\x80",
       {x, x, x, x, x, x},
       {x, x, x, x, x, x}},
      {"a pair with a lone one after it",
       "\xED\xA0\x80\xED\xB0\x80\xED\xB0\x80",
       {x, x, x, x, x, x, x, x, x},
       {x, x, x, x, x, x, 0xDC00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PointsOf(c.bytes, Surrogates::kRefused), c.utf8) << c.label;
    EXPECT_EQ(PointsOf(c.bytes, Surrogates::kLone), c.wtf8) << c.label;
  }
}

}  // namespace
