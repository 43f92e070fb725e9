#include "dialogue/dialogue.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/tez_name.h"

namespace {

// Answers typed ahead, read the way the console would give them.
struct Typed {
  std::string text;
  std::size_t at = 0;
};

int ReadTyped(void* context) {
  auto* typed = static_cast<Typed*>(context);
  return typed->at < typed->text.size() ? static_cast<unsigned char>(typed->text[typed->at++])
                                        : kAnswerEnd;
}

void UnreadTyped(void* context, int c) {
  if (c != kAnswerEnd) {
    --static_cast<Typed*>(context)->at;
  }
}

AnswerSource Source(Typed& typed) {
  return AnswerSource{ReadTyped, UnreadTyped, &typed};
}

TEST(ReadNumberAnswer, TakesTheLowSixteenBitsOfAnySignedDecimal) {
  struct Case {
    const char* typed;
    std::uint16_t value;
    const char* left;
  };
  const Case cases[] = {
      {"3", 3, ""},
      {"  \t\n 7\n", 7, "\n"},
      {"+12 rest", 12, " rest"},
      {"-1", 65535, ""},
      {"65535", 65535, ""},
      {"65536", 0, ""},
      {"65539", 3, ""},
      {"65537", 1, ""},
      {"4294967299", 3, ""},
      {"-65539", 65533, ""},
      {"000000000000000000000000000000000012", 12, ""},
      {"123456789012345678901234567890", 2770, ""},
      {"12abc", 12, "abc"},
      {"1 2", 1, " 2"},
  };
  for (const Case& c : cases) {
    Typed typed{c.typed};
    std::uint16_t value = 0xBEEF;
    EXPECT_TRUE(ReadNumberAnswer(Source(typed), value)) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
    EXPECT_EQ(typed.text.substr(typed.at), c.left) << c.typed;
  }
}

TEST(ReadNumberAnswer, WithoutADigitKeepsTheValueAndLeavesTheInput) {
  struct Case {
    const char* typed;
    const char* left;
  };
  const Case cases[] = {
      {"", ""},  {"   ", ""}, {"x1", "x1"},  {"  abc 3", "abc 3"},
      {"-", ""}, {"-x", "x"}, {"+ 1", " 1"}, {"--1", "-1"},
  };
  for (const Case& c : cases) {
    Typed typed{c.typed};
    std::uint16_t value = 0xBEEF;
    EXPECT_FALSE(ReadNumberAnswer(Source(typed), value)) << c.typed;
    EXPECT_EQ(value, 0xBEEF) << c.typed;
    EXPECT_EQ(typed.text.substr(typed.at), c.left) << c.typed;
  }
}

TEST(ReadNameAnswer, ReadsOneTokenAndLeavesTheRestPending) {
  struct Case {
    std::string typed;
    std::string name;
    std::string left;
  };
  const Case cases[] = {
      {"vemo00_20140302103951.txt\n", "vemo00_20140302103951.txt", "\n"},
      {"  \r\n\tlog.bin 1 3\n", "log.bin", " 1 3\n"},
      {"with space.txt", "with", " space.txt"},
      {"last", "last", ""},
      {"vemo03_donn\xC3\xA9"
       "es.txt x",
       "vemo03_donn\xC3\xA9"
       "es.txt",
       " x"},
      {"bad\xFF\xFE.bin", "bad\xFF\xFE.bin", ""},
      {std::string("cut\0here rest", 13), "cut", " rest"},
      {std::string(5000, 'n') + "\n", std::string(5000, 'n'), "\n"},
  };
  for (const Case& c : cases) {
    Typed typed{c.typed};
    TezString name = TezName("before");
    EXPECT_TRUE(ReadNameAnswer(Source(typed), name)) << c.typed;
    EXPECT_EQ(name, TezName(c.name));
    EXPECT_EQ(typed.text.substr(typed.at), c.left);
  }
}

TEST(ReadNameAnswer, EndOfInputLeavesTheNameAsItWas) {
  for (const char* typed_text : {"", " \n\t "}) {
    Typed typed{typed_text};
    TezString name;
    EXPECT_FALSE(ReadNameAnswer(Source(typed), name));
    EXPECT_TRUE(name.empty());
  }
}

TEST(Dialogue, SeveralAnswersOnOneLineAndANonNumberMetByTheNextQuestion) {
  Typed typed{"log.bin x 5\n"};
  TezString name;
  std::uint16_t selection = 0;
  std::uint16_t channel = 0;
  EXPECT_TRUE(ReadNameAnswer(Source(typed), name));
  EXPECT_FALSE(ReadNumberAnswer(Source(typed), selection));
  EXPECT_FALSE(ReadNumberAnswer(Source(typed), channel));  // the "x" is still there
  EXPECT_EQ(name, TezName("log.bin"));
  EXPECT_EQ(selection, 0);
  EXPECT_EQ(channel, 0);
  EXPECT_EQ(typed.text.substr(typed.at), "x 5\n");
}

}  // namespace
