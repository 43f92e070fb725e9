/*
 * Checks the pattern matcher and the filter built on it with tables of cases, most of them run by
 * a loop that names the row that failed. The first table fixes what patterns mean, the next two
 * tests cover the cost where stars or brackets pile up, and the last covers the order of filters.
 * The bracket test counts steps rather than time, so a slow machine cannot fail it.
 */
#include "batch/name_pattern.h"

#include <gtest/gtest.h>

#include "batch/name_filter.h"

namespace {

TEST(NamePattern, MatchesAsFindName) {
  struct Case {
    std::string_view pattern;
    std::string_view name;
    bool matches;
  };
  // In `[a-c-e]` the range takes a to c and the second `-` stands for itself, so d is out; `[z-a]`
  // runs backwards and holds nothing. In `[[:a]b:]]` the class runs to the first `:]`, its name
  // `a]b` is unknown, and the set is empty. Without the last `]` that set never closes, so the
  // first `[` is literal and `[:a]` is the set, which is why `[ab:]` matches.
  const Case cases[] = {
      // Literals, ? and *.
      {"vemo00.txt", "vemo00.txt", true},
      {"vemo00.txt", "vemo00.txt2", false},
      {"vemo00.txt", "vemo00.tx", false},
      {"", "", true},
      {"", "a", false},
      {"?", "", false},
      {"?", "a", true},
      {"?", "ab", false},
      {"vemo??_*", "vemo07_20140302.txt", true},
      {"vemo??_*", "vemo7_20140302.txt", false},
      {"*", "", true},
      {"*", ".hidden", true},
      {"*.txt", "vemo00.txt", true},
      {"*.txt", "vemo00.txt.gz", false},
      {"*.txt*", "vemo00.txt.gz", true},
      {"*_index*", "vemo_index.txt", true},
      {"a*b*c", "axxbyybzzc", true},
      {"a*b*c", "axxbyybzzcd", false},
      {"a*b*c", "abcbc", true},
      {"**a", "a", true},
      {"*a*a*a", "aaa", true},
      {"*a*a*a", "aa", false},
      {"a*", "b", false},
      // Sets, ranges, negation, classes.
      {"vemo0[0-7]*", "vemo05_x.txt", true},
      {"vemo0[0-7]*", "vemo08_x.txt", false},
      {"[abc]", "b", true},
      {"[abc]", "d", false},
      {"[!abc]", "d", true},
      {"[!abc]", "a", false},
      {"[^abc]", "d", true},
      {"[^0-9]", "5", false},
      {"[]]", "]", true},
      {"[]a]", "a", true},
      {"[!]]", "]", false},
      {"[!]]", "x", true},
      {"[a-]", "-", true},
      {"[-a]", "-", true},
      {"[a-c-e]", "-", true},
      {"[a-c-e]", "d", false},
      {"[z-a]", "m", false},
      {"[[:digit:]][[:alpha:]]", "7x", true},
      {"[[:digit:]][[:alpha:]]", "x7", false},
      {"[![:space:]]", " ", false},
      {"[[:upper:][:digit:]]", "Q", true},
      {"[[:upper:][:digit:]]", "q", false},
      {"[[:nonsense:]]", "n", false},
      {"[", "[", true},
      {"[a", "[a", true},
      {"[a", "a", false},
      {"a[", "a[", true},
      {"[[[a]", "[", true},
      {"[[[a]", "[[", false},
      {"[[:a]b:]]", "b", false},
      {"[[:a]b:]", "[ab:]", true},
      {"[[:a]b:]", "a", false},
      {"[!", "[!", true},
      {"[[:alpha:]", "[a", true},
      {"[[:alpha:]", "[[:alpha:]", false},
      // Escapes.
      {"\\*", "*", true},
      {"\\*", "a", false},
      {"\\?", "?", true},
      {"\\[a]", "[a]", true},
      {"\\[a]", "a", false},
      {"[\\]]", "]", true},
      {"[\\!a]", "!", true},
      {"a\\", "a\\", false},
      {"\\a", "a", true},
      // Bytes, not characters: a name in UTF-8 or in any other encoding.
      {"?", "\xC3\xA9", false},
      {"??", "\xC3\xA9", true},
      {"[\x80-\xFF]*", "\xE9t\xE9", true},
      {"[\x80-\xFF]*", "ete", false},
      {"*\xE9", "caf\xE9", true},
      {std::string_view("a\0b", 3), std::string_view("a\0b", 3), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesNamePattern(c.pattern, c.name), c.matches)
        << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
  }
}

TEST(NamePattern, LongNamesWithManyStarsStayQuick) {
  const std::string name(10000, 'a');
  // The first ten stars take nothing, and the last then moves along the name one step a byte
  // looking for `b`; retrying the earlier stars as well would multiply the work with each star.
  EXPECT_FALSE(MatchesNamePattern("*a*a*a*a*a*a*a*a*a*a*b", name));
  EXPECT_TRUE(MatchesNamePattern("*a*a*a*a*a*a*a*a*a*a*", name));
}

// Brackets that never close, classes that never end: each position of the pattern is read a
// bounded number of times, however the brackets nest, and each element once a byte of the name.
TEST(NamePattern, WorkGrowsAsPatternTimesName) {
  const auto repeat = [](std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) {
      text += piece;
    }
    return text;
  };
  // The texts are owned here, since `repeat` returns temporaries that a view would outlive.
  struct Case {
    std::string pattern;
    std::string name;
    bool matches;
  };
  // In `[[:alpha:]` repeated, the first `[` finds no end and is literal, and the second opens a
  // set of the bytes in `:alpha:`, so each piece matches `[h`.
  const Case cases[] = {
      {repeat("[[:", 8000), repeat("[[:", 8000), true},
      {repeat("[", 24000), repeat("[", 24000), true},
      {repeat("[", 24000), repeat("[", 23999), false},
      {repeat("[!", 12000), repeat("[!", 12000), true},
      {repeat("[a-", 8000), repeat("[a-", 8000), true},
      {repeat("[\\\\", 8000), repeat("[\\", 8000), true},
      {repeat("[[:alpha:]", 2400), repeat("[h", 2400), true},
      {repeat("[[:alpha:]]", 2200), repeat("x", 2200), true},
      {"*" + repeat("[[:alpha:]]", 2000) + "b", repeat("a", 3000), false},
      {repeat("*[[:", 6000) + ":]", repeat("[", 255), false},
      {repeat("*[", 12000), repeat("[", 255), false},
      {repeat("*[", 100), repeat("[", 255), true},
  };
  for (const Case& c : cases) {
    std::size_t steps = 0;
    EXPECT_EQ(MatchesNamePattern(c.pattern, c.name, steps), c.matches) << c.pattern.substr(0, 12);
    // Adding a class to a set costs 256 steps, one for each byte value, which 300 a pattern byte
    // covers; the product lets each element meet each byte of the name. For `*[` 12000 times
    // against 255 bytes this gives 24001 * 300 + 24001 * 256, about 13.3 million.
    const std::size_t bound =
        300 * (c.pattern.size() + 1) + (c.pattern.size() + 1) * (c.name.size() + 1);
    EXPECT_LE(steps, bound) << c.pattern.substr(0, 12);
  }
}

TEST(NameFilter, TheFirstPatternThatMatchesDecides) {
  struct Case {
    std::vector<NameFilter> filters;
    std::string_view name;
    bool otherwise;
    bool taken;
  };
  // The last two rows hold the same patterns in opposite order and give opposite answers. An
  // include alone shuts nothing out: `*.txt` does not match `vemo00.dat`, so `otherwise` decides.
  const Case cases[] = {
      {{}, "vemo_index.txt", true, true},
      {{}, "vemo00.csv", false, false},
      {{{true, "*.csv"}}, "vemo00.csv", false, true},
      {{{false, "*.txt"}}, "notes.csv", false, false},
      {{{false, "*.txt"}}, "vemo00.txt", true, false},
      {{{false, "*.txt"}}, "vemo00.dat", true, true},
      {{{true, "*.txt"}}, "vemo00.dat", true, true},
      {{{true, "vemo0*"}, {false, "*"}}, "vemo07_x.txt", true, true},
      {{{true, "vemo0*"}, {false, "*"}}, "vemo17_x.txt", true, false},
      {{{false, "*"}, {true, "vemo0*"}}, "vemo07_x.txt", true, false},
      {{{false, "*_index*"}, {true, "*index*"}}, "vemo_index.txt", true, false},
      {{{true, "*index*"}, {false, "*_index*"}}, "vemo_index.txt", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameTaken(c.filters, c.name, c.otherwise), c.taken) << c.name;
  }
}

}  // namespace
