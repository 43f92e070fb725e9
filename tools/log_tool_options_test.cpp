#include "log_tool_options.h"

#include <gtest/gtest.h>

namespace {

TEST(LogToolOptions, ArgumentsSetTheirOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string name;
    int module;
    int samples;
    std::uint64_t seed;
    bool ifMissing;
  };
  const Case cases[] = {
      {{}, "vemo00_20140302103951.txt", 0, 60000, 1, false},
      {{"--module", "7"}, "vemo07_20140302103951.txt", 7, 60000, 1, false},
      {{"--module", "42", "--name", "x.bin"}, "x.bin", 42, 60000, 1, false},
      {{"--name", "x.bin", "--module", "99"}, "x.bin", 99, 60000, 1, false},
      {{"--short"}, "vemo00_20140302103951.txt", 0, 1000, 1, false},
      {{"--long", "--seed", "18446744073709551615"},
       "vemo00_20140302103951.txt",
       0,
       61200,
       18446744073709551615ULL,
       false},
      {{"--samples", "0", "--if-missing"}, "vemo00_20140302103951.txt", 0, 0, 1, true},
  };
  for (const Case& c : cases) {
    LogToolOptions options;
    EXPECT_EQ(ParseLogToolOptions(c.args, options), "");
    EXPECT_EQ(options.name, c.name);
    EXPECT_EQ(options.module, c.module);
    EXPECT_EQ(options.samples, c.samples);
    EXPECT_EQ(options.seed, c.seed);
    EXPECT_EQ(options.ifMissing, c.ifMissing);
    EXPECT_FALSE(options.help);
  }
}

TEST(LogToolOptions, BadArgumentsAreNamed) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--module", "100"}, "--module takes a number from 0 to 99, not '100'"},
      {{"--module", "-1"}, "--module takes a number from 0 to 99, not '-1'"},
      {{"--module", "3x"}, "--module takes a number from 0 to 99, not '3x'"},
      {{"--module"}, "--module needs a value"},
      {{"--samples", "1000001"}, "--samples takes a number from 0 to 1000000, not '1000001'"},
      {{"--seed", "18446744073709551616"},
       "--seed takes a number from 0 to 18446744073709551615, not '18446744073709551616'"},
      {{"--name", ""}, "--name needs a file name"},
      {{"--name"}, "--name needs a value"},
      {{"vemo00.txt"}, "unknown argument 'vemo00.txt'"},
  };
  for (const Case& c : cases) {
    LogToolOptions options;
    EXPECT_EQ(ParseLogToolOptions(c.args, options), c.message);
  }
}

TEST(LogToolOptions, HelpIsAskedForEitherWay) {
  for (const char* arg : {"--help", "-h"}) {
    LogToolOptions options;
    EXPECT_EQ(ParseLogToolOptions({arg}, options), "");
    EXPECT_TRUE(options.help);
  }
  EXPECT_EQ(LogToolUsage().rfind("usage: make_sample_log", 0), 0U);
  EXPECT_EQ(LogToolUsage().back(), '\n');
}

}  // namespace
