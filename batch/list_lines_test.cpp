#include "list_lines.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::string> LinesOf(const std::string& list, std::size_t chunk) {
  std::vector<std::string> lines;
  ListLines state;
  const auto onLine = [&](std::string_view line, std::size_t number) {
    lines.push_back(std::to_string(number) + ":" + std::string(line));
  };
  for (std::size_t at = 0; at < list.size(); at += chunk) {
    SplitListChunk(state, std::string_view(list).substr(at, chunk), onLine);
  }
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

}  // namespace
