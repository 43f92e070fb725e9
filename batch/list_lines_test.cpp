/*
 * Feeds lists to SplitListChunk in pieces and checks the lines that it and FinishListLines report.
 * LinesOf runs a fresh state through both calls and writes each reported line as a string, so that
 * a case is a list and its expected strings. The cases run in chunks of 1, 2, 3 and 1000 bytes, so
 * that a line end or a byte order mark falls across a chunk border as well as inside one chunk.
 */
#include "batch/list_lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each line as "<number>:<text>", and "/<length>" after a text that is not the whole line.
std::vector<std::string> LinesOf(const std::string& list, std::size_t chunk,
                                 std::size_t holdMax = SIZE_MAX) {
  std::vector<std::string> lines;
  ListLines state;
  state.holdMax = holdMax;
  const auto onLine = [&](const ListLine& line) {
    lines.push_back(std::to_string(line.number) + ":" + std::string(line.text) +
                    (line.text.size() == line.length ? "" : "/" + std::to_string(line.length)));
  };
  for (std::size_t at = 0; at < list.size(); at += chunk) {
    SplitListChunk(state, std::string_view(list).substr(at, chunk), onLine);
  }
  // SplitListChunk cannot know that a last line without a newline has ended, so this call is
  // needed to get it. For an empty list the loop makes no call at all, and this one must report
  // nothing.
  FinishListLines(state, onLine);
  return lines;
}

TEST(ListLines, OnePathALineInChunksOfAnySize) {
  struct Case {
    std::string list;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"a\nb\n", {"1:a", "2:b"}},
      {"a\nb", {"1:a", "2:b"}},
      {"a\r\nb\r\n", {"1:a", "2:b"}},
      {"\n\na\n\r\n", {"3:a"}},
      {"\xEF\xBB\xBFvemo\n", {"1:vemo"}},
      {"a\xEF\xBB\xBF\n\xEF\xBB\xBF", {"1:a\xEF\xBB\xBF", "2:\xEF\xBB\xBF"}},
      {" a b \n", {"1: a b "}},
      {"a\rb\n", {"1:a\rb"}},
      {"", {}},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {1, 2, 3, 1000}) {
      EXPECT_EQ(LinesOf(c.list, chunk), c.lines) << c.list << " in chunks of " << chunk;
    }
  }
}

TEST(ListLines, ALineLongerThanTheHoldIsCountedPastItsStart) {
  struct Case {
    std::string list;
    std::vector<std::string> lines;
  };
  // With a hold of 4 the text stops at 4 bytes while the length counts on: "abcde" gives "abcd/5".
  // A closing carriage return is not counted (length 10), but one with more text after it is (10 +
  // 1 + 1 = 12).
  const Case cases[] = {
      {"abcd\nabcde\nabcdefgh\n", {"1:abcd", "2:abcd/5", "3:abcd/8"}},
      {"abcd\r\nabcde\r\n", {"1:abcd", "2:abcd/5"}},
      {"\xEF\xBB\xBF"
       "abcd\r\n",
       {"1:abcd"}},
      {"\xEF\xBB\xBF"
       "abcdefg",
       {"1:abcd/7"}},
      {"x\nabcdefghij", {"1:x", "2:abcd/10"}},
      {"abcdefghij\r", {"1:abcd/10"}},
      {"abcdefghij\rk", {"1:abcd/12"}},
  };
  for (const Case& c : cases) {
    for (const std::size_t chunk : {1, 2, 3, 1000}) {
      EXPECT_EQ(LinesOf(c.list, chunk, 4), c.lines) << c.list << " in chunks of " << chunk;
    }
  }
  // A line of 10 MB holds no more than its start.
  std::string huge;
  huge.resize(10000000, 'a');
  ListLines state;
  state.holdMax = 4096;
  std::size_t length = 0;
  for (std::size_t at = 0; at < huge.size(); at += 65536) {
    SplitListChunk(state, std::string_view(huge).substr(at, 65536),
                   [&](const ListLine& line) { length = line.length; });
    // Checked after each of the 153 chunks, so that growth part-way along the line is caught too.
    EXPECT_LE(state.pending.capacity(), 65536U);
  }
  FinishListLines(state, [&](const ListLine& line) { length = line.length; });
  EXPECT_EQ(length, huge.size());
}

}  // namespace
