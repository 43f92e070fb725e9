#include "text/message_text.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapedName, NoByteCanForgeALineOrMoveTheCursor) {
  struct Case {
    std::string name;
    const char* shown;
  };
  const Case cases[] = {
      {"vemo00_x.txt", "vemo00_x.txt"},
      {"a\nb", "a\\nb"},
      {"a\r\tb", "a\\r\\tb"},
      {"\x1b[2J", "\\x1b[2J"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"del\x7f", "del\\x7f"},
      {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},  // UTF-8 stays
      {"\xe9t\xe9", "\\xe9t\\xe9"},                // Latin-1 does not
      {"\xc2\x9b"
       "31m",
       "\\u009b31m"},                            // a C1 control in UTF-8
      {"\xe2\x82", "\\xe2\\x82"},                // a sequence cut short
      {"\xc0\xaf", "\\xc0\\xaf"},                // an overlong form
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},       // a surrogate
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // beyond the first plane
      {"C:\\logs\\a", "C:\\logs\\a"},            // backslashes as they are
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapedName(c.name), c.shown);
  }
}

TEST(EscapedName, BlanksAtTheStartOrTheEndShow) {
  struct Case {
    std::string name;
    const char* shown;
  };
  const Case cases[] = {
      {"  ", "\\x20\\x20"},
      {" a b ", "\\x20a b\\x20"},
      {"\xc2\xa0x\xe3\x80\x80", "\\u00a0x\\u3000"},  // no-break and ideographic spaces
      {"\xe2\x80\x8b", "\\u200b"},                   // a zero-width space
      {"\t \n", "\\t \\n"},                          // escaped controls show
      {" \xe9 ", "\\x20\\xe9\\x20"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EscapedName(c.name), c.shown) << c.name;
  }
}

TEST(FailureLine, NameThenReason) {
  EXPECT_EQ(FailureLine("a\nb.txt", "No such file or directory"),
            "tezconv: a\\nb.txt: No such file or directory\n");
  EXPECT_EQ(FailureLine("  ", "No such file or directory"),
            "tezconv: \\x20\\x20: No such file or directory\n");
  EXPECT_EQ(FailureLine("", "No such file or directory"),
            "tezconv: '': No such file or directory\n");
}

}  // namespace
