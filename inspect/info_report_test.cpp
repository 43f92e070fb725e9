/*
 * Checks the table and the JSON line made from a log's figures, and the filling of its channels
 * from raw samples. Most tests start from one hand-built full log of three channels, change the
 * few fields they are about and compare the output with exact text or with parsed JSON. That
 * example skips the computing of statistics, so its figures need not agree with each other. The
 * constant-channel test and the last test run the real computation, on small logs made in memory.
 */
#include "inspect/info_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/exact_text.h"
#include "tests/support/log_fixture.h"

namespace {

// Ranges for a sparkline whose every column's highest count is `high(x)`.
std::vector<CountRange> Ranges(int columns, int (*high)(int)) {
  std::vector<CountRange> ranges(static_cast<std::size_t>(columns));
  for (int x = 0; x < columns; ++x) {
    const auto top = static_cast<std::uint16_t>(high(x));
    // With 40 columns, 1500 samples each make up a full log's 60,000. The low count stays 0, so
    // only the highest count shapes the drawn block.
    ranges[static_cast<std::size_t>(x)] = {1500, 0, top, top, top > 4095 ? 1 : 0};
  }
  return ranges;
}

// Fills the minimum and maximum in both forms from their counts, and derives `constant` from the
// two being equal. Mean, deviation and the number above 4,095 are taken as given, so a test can
// choose values that try the rounding.
ChannelStats Stats(std::uint16_t minCount, std::uint16_t maxCount, double mean, double std,
                   int above) {
  ChannelStats stats;
  stats.samples = 60000;
  stats.minCount = minCount;
  stats.maxCount = maxCount;
  stats.min = EngineeringValue(minCount);
  stats.max = EngineeringValue(maxCount);
  stats.minExact = 500.0 * minCount / 4095.0;
  stats.maxExact = 500.0 * maxCount / 4095.0;
  stats.mean = mean;
  stats.std = std;
  stats.aboveTwelveBits = above;
  stats.constant = minCount == maxCount;
  return stats;
}

// A complete log: 2,880,000 bytes are 60,000 samples of 48 bytes. It is returned by value, so each
// test may change its own copy.
LogInfo FullLogExample() {
  LogInfo info;
  info.name = "vemo07_20140302103951.txt";
  info.path = "data/vemo07_20140302103951.txt";
  info.shownPath = info.path;
  info.bytes = 2880000;
  info.samples = 60000;
  info.complete = true;
  info.firstModule = 7;
  info.start = LogStart{2014, 3, 2, 10, 39, 51};
  // A ramp over the log (five columns to each height), a constant at 100.00 and a channel far
  // outside 12 bits.
  // The judgements as a baseline of its device would give them.
  info.channels.push_back({7,
                           3,
                           Stats(0, 4095, 250.0, 147.8046, 0),
                           Ranges(40, [](int x) { return x * 4095 / 39; }),
                           {},
                           {}});
  // The mean ends in a 5 at the third decimal, to be shown as 1234.57, and the deviation must
  // round down to 2000.00. The two flags share one channel, to give two lines in the table and one
  // joined string in the JSON.
  info.channels.push_back({8,
                           0,
                           Stats(1, 65535, 1234.565, 2000.0049, 12345),
                           Ranges(40, [](int x) { return x % 2 == 0 ? 65535 : 600; }),
                           {},
                           {false, {"counts above 4,095 (12,345 samples)", "came alive"}}});
  info.channels.push_back(
      {8, 11, Stats(819, 819, 100.0, 0.0, 0), Ranges(40, [](int) { return 819; }), {}, {true, {}}});
  return info;
}

// The columns of a line as a terminal counts them: one per UTF-8 character.
std::size_t Columns(const std::string& line) {
  std::size_t columns = 0;
  for (const char c : line) {
    // Bytes of the form 10xxxxxx continue a character and add nothing: a block character has three
    // bytes but counts as one column.
    columns += (static_cast<unsigned char>(c) & 0xC0U) != 0x80 ? 1 : 0;
  }
  return columns;
}

TEST(InfoTable, AlignedColumnsWithinAHundred) {
  // The expected blocks fit steps of 512 counts: the ramp reaches 525 at its sixth column, where
  // the second block begins, while 600 and 819 give that same block and 65,535 stays at the full
  // one.
  const std::string expected =
      "log      data/vemo07_20140302103951.txt\n"
      "size     2,880,000 bytes, 60,000 samples, complete\n"
      "modules  7 and 8\n"
      "start    2014-03-02 10:39:51\n"
      "module ch     min     max    mean     std  >4095 constant over the log\n"
      "     7  3    0.00  500.00  250.00  147.80      0 no       "
      "▁▁▁▁▁▂▂▂▂▂▃▃▃▃▃▄▄▄▄▄▅▅▅▅▅▆▆▆▆▆▇▇▇▇▇█████\n"
      "     8  0    0.12 8001.83 1234.57 2000.00  12345 no       "
      "█▂█▂█▂█▂█▂█▂█▂█▂█▂█▂█▂█▂█▂█▂█▂█▂█▂█▂█▂█▂\n"
      "     8 11  100.00  100.00  100.00    0.00      0 expected "
      "▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂▂\n"
      "flag     module 8 ch 0: counts above 4,095 (12,345 samples)\n"
      "flag     module 8 ch 0: came alive\n";
  const std::string table = InfoTable(FullLogExample());
  EXPECT_EQ(table, expected);
  std::istringstream lines(table);
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LE(Columns(line), 100U) << line;
  }
}

// 1,000 bytes are 20 samples of 48 bytes and 40 bytes over. Without a sparkline the heading ends
// at "constant", with no spaces left after the last cell. Both modules are still named, though
// only a channel of the first remains.
TEST(InfoTable, AShortLogWithoutSparklinesOrStartTime) {
  LogInfo info = FullLogExample();
  // Only `shownPath` changes, while `path` keeps its old value, so the expected first line also
  // proves which of the two is printed.
  info.shownPath = "odd\\nname.bin";
  info.bytes = 1000;
  info.samples = 20;
  info.complete = false;
  info.start.reset();
  info.channels.resize(1);
  info.channels[0].sparkline.clear();
  EXPECT_EQ(InfoTable(info),
            "log      odd\\nname.bin\n"
            "size     1,000 bytes, short: 20 of 60,000 samples and 40 bytes\n"
            "modules  7 and 8\n"
            "start    unknown\n"
            "module ch     min     max    mean     std  >4095 constant\n"
            "     7  3    0.00  500.00  250.00  147.80      0 no\n");
}

TEST(InfoTable, AConstantChannelShowsOneValueForMinMaxAndMean) {
  // Above 4,095 the float the files hold may read differently from the double mean.
  LogInfo info = FullLogExample();
  // The channel kept has no flags, and its judgement is not renewed below, so its row stays the
  // table's last line even for counts above 4,095.
  info.channels.resize(1);
  info.channels[0].sparkline.clear();
  for (int count = 0; count <= 65535; ++count) {
    const std::string log = ConstantLog(static_cast<std::uint16_t>(count), 2);
    info.channels[0].stats = ComputeChannelStats(
        std::span(reinterpret_cast<const std::uint8_t*>(log.data()), log.size()), 2, 0, 0);
    const std::string table = InfoTable(info);
    // The search starts before the final newline and so finds the one that ends the line above;
    // what follows it is the last row.
    std::istringstream row(table.substr(table.rfind('\n', table.size() - 2) + 1));
    std::string module, channel, min, max, mean;
    row >> module >> channel >> min >> max >> mean;
    // An assertion that ends the test keeps one fault from being reported for thousands of counts.
    ASSERT_EQ(min, ExactTwoDecimals(EngineeringValue(static_cast<std::uint16_t>(count)))) << count;
    ASSERT_EQ(max, min) << count;
    ASSERT_EQ(mean, min) << count;
  }
}

TEST(InfoJsonLine, EveryFieldOnOneLine) {
  const std::string line = InfoJsonLine(FullLogExample());
  // The first newline must be the last character, so the object cannot be spread over lines.
  ASSERT_EQ(line.find('\n'), line.size() - 1);
  // The ordered type keeps the keys as they stand in the text; the plain one would sort them and
  // hide a change of order.
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(line);
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"log", "path", "bytes", "samples", "complete",
                                            "first_module", "start", "channels"}));
  EXPECT_EQ(json["log"], "vemo07_20140302103951.txt");
  EXPECT_EQ(json["path"], "data/vemo07_20140302103951.txt");
  EXPECT_EQ(json["bytes"], 2880000);
  EXPECT_EQ(json["samples"], 60000);
  EXPECT_EQ(json["complete"], true);
  EXPECT_EQ(json["first_module"], 7);
  EXPECT_EQ(json["start"], "2014-03-02T10:39:51");
  ASSERT_EQ(json["channels"].size(), 3U);
  const nlohmann::ordered_json& channel = json["channels"][1];
  keys.clear();
  for (const auto& [key, value] : channel.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys,
            (std::vector<std::string>{"module", "channel", "min", "max", "mean", "std",
                                      "above_12_bits", "constant", "expected_constant", "flag"}));
  EXPECT_EQ(channel["module"], 8);
  EXPECT_EQ(channel["channel"], 0);
  // The exact quotients in double, as the mean is; read back as floats they are the files' floats.
  EXPECT_EQ(channel["min"].get<float>(), EngineeringValue(1));
  EXPECT_EQ(channel["max"].get<float>(), EngineeringValue(65535));
  // 500 / 4095 written from a double. A value that had passed through a float would show other
  // digits here, though the float comparison above would still hold.
  EXPECT_NE(line.find("\"min\":0.1221001221001221,"), std::string::npos) << line;
  EXPECT_EQ(channel["mean"].get<double>(), 1234.565);
  EXPECT_EQ(channel["std"].get<double>(), 2000.0049);
  EXPECT_EQ(channel["above_12_bits"], 12345);
  EXPECT_EQ(channel["constant"], false);
  EXPECT_EQ(json["channels"][2]["constant"], true);
  // The flags of a channel in one string; none is null.
  EXPECT_EQ(channel["flag"], "counts above 4,095 (12,345 samples); came alive");
  EXPECT_EQ(channel["expected_constant"], false);
  EXPECT_EQ(json["channels"][2]["expected_constant"], true);
  EXPECT_TRUE(json["channels"][0]["flag"].is_null());
}

// 0xE9 opens a sequence that 0xFF cannot continue, so each of the two becomes its own U+FFFD, the
// bytes EF BF BD. The newline in the path is valid text and must come back unchanged after
// parsing.
TEST(InfoJsonLine, NamesThatAreNotUtf8AndNoStartTime) {
  LogInfo info = FullLogExample();
  info.name = "vemo\xE9\xFF_x.txt";
  info.path = "dir\n/vemo\xE9\xFF_x.txt";
  info.start.reset();
  info.complete = false;
  const nlohmann::json json = nlohmann::json::parse(InfoJsonLine(info));
  EXPECT_EQ(json["log"], "vemo\xEF\xBF\xBD\xEF\xBF\xBD_x.txt");
  EXPECT_EQ(json["path"], "dir\n/vemo\xEF\xBF\xBD\xEF\xBF\xBD_x.txt");
  EXPECT_TRUE(json["start"].is_null());
  EXPECT_EQ(json["complete"], false);
}

TEST(DescribeChannels, TheModulesOwnNumbersAndTheFiguresOfTheSamplesHeld) {
  // 20 samples of a log whose first module is 65,535: the second is 65,536.
  const std::string bytes =
      MakeLog(20, [](int j, int v) { return static_cast<std::uint16_t>(v == 16 ? 4090 + j : 7); });
  const std::vector<std::uint8_t> log(bytes.begin(), bytes.end());
  LogInfo info;
  info.firstModule = 65535;
  info.samples = SamplesInLog(log.size());
  // The second module comes first, to show that channels keep the order of the picks. Position 1,
  // channel 4 is value 1 x 12 + 4 = 16 of a sample, the one that varies above.
  const ChannelPick picks[] = {{1, 4}, {0, 0}};
  DescribeChannels(info, log, picks, true);
  ASSERT_EQ(info.channels.size(), 2U);
  // The number needs more than 16 bits: kept in 16, 65,535 + 1 would wrap to 0.
  EXPECT_EQ(info.channels[0].module, 65536U);
  EXPECT_EQ(info.channels[0].channel, 4);
  EXPECT_EQ(info.channels[0].stats.samples, 20);
  EXPECT_EQ(info.channels[0].stats.minCount, 4090);
  EXPECT_EQ(info.channels[0].stats.maxCount, 4109);
  // The counts run from 4,090 to 4,109, and 4,096 to 4,109 are 14 of them; 4,095 itself is not
  // above.
  EXPECT_EQ(info.channels[0].stats.aboveTwelveBits, 14);
  EXPECT_EQ(info.channels[1].module, 65535U);
  EXPECT_TRUE(info.channels[1].stats.constant);
  // The sparkline spans a full log's samples: these 20 fall in its first column.
  ASSERT_EQ(info.channels[0].sparkline.size(), static_cast<std::size_t>(kSparklineColumns));
  EXPECT_EQ(info.channels[0].sparkline[0].samples, 20);
  EXPECT_EQ(info.channels[0].sparkline[1].samples, 0);
  EXPECT_TRUE(InfoTable(info).ends_with("yes      ▁                                       \n") ==
              false);
}

}  // namespace
