/*
 * Checks both parsers against texts they take and texts they refuse. The channel cases are a table
 * in which the expected flags are drawn as a row of x and dots, and the flags ParseChannels sets
 * are drawn the same way to be compared as text.
 */
#include "log/value_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseChannels, ListsRangesAndAll) {
  struct Case {
    const char* text;
    const char* chosen;  // one character a channel, "" when the text is refused
  };
  const Case cases[] = {
      {"all", "xxxxxxxxxxxx"},
      {"3", "...x........"},
      {"0,4,7", "x...x..x...."},
      {"2-5", "..xxxx......"},
      {"11", "...........x"},
      {"2-5,9", "..xxxx...x.."},
      {"5,5,1-1", ".x...x......"},
      {"0-11", "xxxxxxxxxxxx"},
      {"12", ""},
      {"5-2", ""},
      {"-1", ""},
      {"+3", ""},
      {"1,", ""},
      {",1", ""},
      {"1,,2", ""},
      {"1-", ""},
      {"-", ""},
      {"", ""},
      {"3 ", ""},
      {"ALL", ""},
      {"1-2-3", ""},
      {"99999999999999999999", ""},
      {"0x3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<bool, kChannelsPerModule> channels{};
    const std::string problem = ParseChannels(c.text, channels);
    // A refused text is checked for its message only, since flags may be set by then: "1,,2" turns
    // channel 1 on before the empty item ends the parse.
    if (std::string(c.chosen).empty()) {
      EXPECT_NE(problem, "");
      continue;
    }
    EXPECT_EQ(problem, "");
    std::string chosen;
    for (const bool on : channels) {
      chosen += on ? 'x' : '.';
    }
    EXPECT_EQ(chosen, c.chosen);
  }
}

TEST(ParseModules, ZeroOneOrBoth) {
  // One array serves all the calls, so "1" after "0" also shows that the earlier flag is cleared.
  std::array<bool, kModulesPerLog> positions{};
  EXPECT_EQ(ParseModules("0", positions), "");
  EXPECT_EQ(positions, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(ParseModules("1", positions), "");
  EXPECT_EQ(positions, (std::array<bool, 2>{false, true}));
  EXPECT_EQ(ParseModules("both", positions), "");
  EXPECT_EQ(positions, (std::array<bool, 2>{true, true}));
  for (const char* bad : {"2", "", "01", "Both", "-1", "0,1"}) {
    EXPECT_NE(ParseModules(bad, positions), "") << bad;
  }
}

}  // namespace
