/*
 * Exercises the parser by rows: arguments that must be taken, with the options they give, and
 * arguments that must be refused, with the whole message. Two further tests check the list of
 * faults and the two spellings of help. Each parse gets a fresh LogToolOptions, because the parser
 * adds to what it finds there; so options not given show their defaults.
 */
#include "tools/log_tool_options.h"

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
  // The first row has no arguments and so pins the defaults. Two rows give --name after and before
  // --module, and the name must win in both orders. The largest seed, 2^64 - 1, must come through
  // whole.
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
  // Messages are compared in whole, so a change of wording, or of a form in the option table,
  // needs the same change here. Several values sit one step outside a range: 100 for the module,
  // 1000001 samples, channel 12, count 65536 and, for --over, 4095. 2^64 does not fit the seed's
  // type, while "-1" is a valid int that the range refuses.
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
      {{"--dead", "2:3"}, "--dead takes M:C (M 0-1, C 0-11), not '2:3'"},
      {{"--dead", "0:12"}, "--dead takes M:C (M 0-1, C 0-11), not '0:12'"},
      {{"--dead", "0:3:0"}, "--dead takes M:C (M 0-1, C 0-11), not '0:3:0'"},
      {{"--dead"}, "--dead needs a value"},
      {{"--live", "0:6:1"}, "--live takes M:C (M 0-1, C 0-11), not '0:6:1'"},
      {{"--stuck", "0:3"}, "--stuck takes M:C:COUNT (M 0-1, C 0-11, COUNT 0-65535), not '0:3'"},
      {{"--stuck", "0:3:65536"},
       "--stuck takes M:C:COUNT (M 0-1, C 0-11, COUNT 0-65535), not '0:3:65536'"},
      {{"--spike", "0:3"},
       "--spike takes M:C:SAMPLE or M:C:SAMPLE:COUNT (M 0-1, C 0-11, SAMPLE 0-999999, COUNT "
       "0-65535), not '0:3'"},
      {{"--spike", "0:3:1:2:3"},
       "--spike takes M:C:SAMPLE or M:C:SAMPLE:COUNT (M 0-1, C 0-11, SAMPLE 0-999999, COUNT "
       "0-65535), not '0:3:1:2:3'"},
      {{"--over", "1:1:4095"},
       "--over takes M:C or M:C:COUNT (M 0-1, C 0-11, COUNT 4096-65535), not '1:1:4095'"},
      {{"--over", "1:"},
       "--over takes M:C or M:C:COUNT (M 0-1, C 0-11, COUNT 4096-65535), not '1:'"},
      {{"--short", "--spike", "0:0:1000"},
       "--spike at sample 1000 lies beyond the log's 1000 samples"},
      {{"--spike", "0:0:999", "--samples", "999"},
       "--spike at sample 999 lies beyond the log's 999 samples"},
      {{"vemo00.txt"}, "unknown argument 'vemo00.txt'"},
  };
  for (const Case& c : cases) {
    LogToolOptions options;
    EXPECT_EQ(ParseLogToolOptions(c.args, options), c.message);
  }
}

TEST(LogToolOptions, FaultsInTheirOrder) {
  using Kind = SignalFault::Kind;
  LogToolOptions options;
  ASSERT_EQ(ParseLogToolOptions(
                {"--dead", "1:2", "--stuck", "0:11:4095", "--spike", "0:3:59999", "--spike",
                 "1:0:0:0", "--over", "1:9", "--over", "0:0:65535", "--live", "0:6"},
                options),
            "");
  struct Expected {
    Kind kind;
    int value;
    int count;
    int sample;
  };
  // Module and channel come out as one number: "1:2" is 12 + 2 = 14 and "1:9" is 21. The first
  // row's count of 0 is --dead's; the spike without a count gets 4095 and the --over without one
  // 5000. Sample 59999 is the last of the default 60,000.
  const Expected expected[] = {{Kind::kStuck, 14, 0, 0},       {Kind::kStuck, 11, 4095, 0},
                               {Kind::kSpike, 3, 4095, 59999}, {Kind::kSpike, 12, 0, 0},
                               {Kind::kOver, 21, 5000, 0},     {Kind::kOver, 0, 65535, 0},
                               {Kind::kLive, 6, 0, 0}};
  // Stops the test when the sizes differ, since the loop indexes both lists by `i`.
  ASSERT_EQ(options.faults.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(options.faults[i].kind, expected[i].kind) << i;
    EXPECT_EQ(options.faults[i].value, expected[i].value) << i;
    EXPECT_EQ(options.faults[i].count, expected[i].count) << i;
    EXPECT_EQ(options.faults[i].sample, expected[i].sample) << i;
  }
}

TEST(LogToolOptions, HelpIsAskedForEitherWay) {
  for (const char* arg : {"--help", "-h"}) {
    LogToolOptions options;
    EXPECT_EQ(ParseLogToolOptions({arg}, options), "");
    EXPECT_TRUE(options.help);
  }
  // rfind from position 0 can match only at the start, so this checks the first words of the text.
  EXPECT_EQ(LogToolUsage().rfind("usage: make_sample_log", 0), 0U);
  EXPECT_EQ(LogToolUsage().back(), '\n');
}

}  // namespace
