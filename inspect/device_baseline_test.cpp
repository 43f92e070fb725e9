/*
 * Checks the baseline and the judgements on hand-made channel states, without any log bytes, and
 * the reading of a device from a file name. Most cases give each log one channel in a short
 * notation, build baselines from all the logs of the case, then judge every log against its own
 * device's baseline and compare the phrases as one string. Channel states are set directly, so the
 * spike finder and the channel statistics are not exercised here.
 */
#include "inspect/device_baseline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/tez_char.h"

namespace {

// A log's one channel (module = device, channel 0): "v" varying, "c819" constant at count 819; a
// log of a part of a log's samples is marked short.
struct Log {
  int device;
  const char* channel;
  // Full unless a case says otherwise, so {3, "c0"} votes in the baseline and {3, "c0", false}
  // does not.
  bool full = true;
};

LogChannels Channels(const Log& log) {
  LogChannels channels;
  channels.device = log.device;
  channels.full = log.full;
  ChannelState state;
  // A log of no device gets module 0, since casting -1 to the unsigned field would give a huge
  // number.
  state.module = static_cast<std::uint32_t>(log.device < 0 ? 0 : log.device);
  const std::string text = log.channel;
  state.constant = text[0] == 'c';
  // "c819" gives 819; a varying channel keeps 0, which the judgement does not read.
  state.count = state.constant ? static_cast<std::uint16_t>(std::stoi(text.substr(1))) : 0;
  channels.channels.push_back(state);
  return channels;
}

// "expected", the flags joined by "; ", or "" for a channel neither expected nor flagged.
std::string Judged(const ChannelJudgement& judgement) {
  // An expected channel may also carry flags, and these would then follow "expected", so an
  // unwanted flag cannot go unnoticed.
  std::string text = judgement.expectedConstant ? "expected" : "";
  for (const std::string& flag : judgement.flags) {
    text += (text.empty() ? "" : "; ") + flag;
  }
  return text;
}

TEST(DeviceBaseline, EachChannelAgainstTheSameChannelInItsDevicesOtherLogs) {
  struct Case {
    const char* what;
    std::vector<Log> logs;
    std::vector<std::string> judged;  // each log's, in order
  };
  // For the two devices, device 2 varies in three of its four logs, so 2 * 3 > 4 makes varying
  // usual and its "c0" is flagged, while device 1 holds 0 in all three and is expected to. In the
  // case of too few full logs, only two of the three are full, so nothing is judged.
  const Case cases[] = {
      {"a channel going dead in one log",
       {{3, "v"}, {3, "c0"}, {3, "v"}},
       {"", "went constant at 0.00", ""}},
      {"stuck in one log",
       {{3, "v"}, {3, "v"}, {3, "c2000"}, {3, "v"}},
       {"", "", "stuck at 244.20", ""}},
      {"an unused channel, constant in every log",
       {{3, "c819"}, {3, "c819"}, {3, "c819"}},
       {"expected", "expected", "expected"}},
      {"an unused channel in use in one log",
       {{3, "c819"}, {3, "v"}, {3, "c819"}, {3, "c819"}},
       {"expected", "came alive", "expected", "expected"}},
      {"an unused channel at another value in one log",
       {{3, "c819"}, {3, "c0"}, {3, "c819"}},
       {"expected", "constant at 0.00, not 100.00", "expected"}},
      {"two devices, each its own unused channel",
       {{1, "c0"}, {2, "v"}, {1, "c0"}, {2, "v"}, {1, "c0"}, {2, "v"}, {2, "c0"}},
       {"expected", "", "expected", "", "expected", "", "went constant at 0.00"}},
      {"no majority either way: constant is not expected",
       {{3, "v"}, {3, "v"}, {3, "c0"}, {3, "c0"}},
       {"", "", "went constant at 0.00", "went constant at 0.00"}},
      {"too few full logs for a baseline", {{3, "v"}, {3, "c0"}, {3, "c0", false}}, {"", "", ""}},
      {"a device of one log", {{4, "c0"}, {3, "v"}, {3, "v"}, {3, "v"}}, {"", "", "", ""}},
      {"short logs judged but not judging",
       {{3, "v"}, {3, "c0", false}, {3, "v"}, {3, "c7", false}, {3, "v"}, {3, "c7", false}},
       {"", "", "", "", "", ""}},
      {"a short log in use where its device's logs keep the channel constant",
       {{3, "c819"}, {3, "v", false}, {3, "c819"}, {3, "c819"}},
       {"expected", "came alive", "expected", "expected"}},
      {"names of no device make no baseline", {{-1, "v"}, {-1, "c0"}, {-1, "v"}}, {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<LogChannels> logs;
    for (const Log& log : c.logs) {
      logs.push_back(Channels(log));
    }
    const std::vector<DeviceBaseline> baselines = DeviceBaselines(logs);
    // Must hold before the loop, which indexes `judged` by log.
    ASSERT_EQ(logs.size(), c.judged.size());
    for (std::size_t i = 0; i < logs.size(); ++i) {
      const std::vector<ChannelJudgement> judged =
          JudgeChannels(logs[i], BaselineOf(baselines, logs[i].device));
      ASSERT_EQ(judged.size(), 1U);
      EXPECT_EQ(Judged(judged[0]), c.judged[i]) << i;
    }
  }
}

TEST(DeviceBaseline, CountsAboveTwelveBitsAndSpikesWhateverTheBaseline) {
  LogChannels log = Channels({5, "v"});
  log.channels[0].aboveTwelveBits = 60;
  log.channels[0].spike = ChannelSpike{30000, 4095};
  for (const bool withBaseline : {false, true}) {
    // One copy leaves device 5 with a baseline that has no channels; three copies reach the least
    // and make the channel usually varying. The flags must be the same both times.
    const std::vector<LogChannels> logs(withBaseline ? 3 : 1, log);
    const std::vector<DeviceBaseline> baselines = DeviceBaselines(logs);
    EXPECT_EQ(Judged(JudgeChannels(log, BaselineOf(baselines, 5))[0]),
              "counts above 4,095 (60 samples); spike to 500.00 at sample 30,000")
        << withBaseline;
  }
  // A lone spike on a channel the baseline keeps constant is the spike alone, not "came alive".
  LogChannels still = Channels({5, "c819"});
  // The copies are taken before `still` is changed, so the baseline holds the channel constant at
  // 819 while the judged log varies.
  const std::vector<LogChannels> logs(3, still);
  still.channels[0].constant = false;
  still.channels[0].spike = ChannelSpike{7, 4095};
  // The temporary baselines live until the end of this full expression, so the pointer from
  // BaselineOf stays valid while JudgeChannels uses it.
  EXPECT_EQ(Judged(JudgeChannels(still, BaselineOf(DeviceBaselines(logs), 5))[0]),
            "spike to 500.00 at sample 7");
}

// At most two digits are read, so "vemo123_x.txt" is device 12, and "vemo07" is 7 in decimal
// despite its leading zero.
TEST(DeviceBaseline, TheDeviceIsTheFirstModuleInTheName) {
  const struct {
    const char* name;
    int device;
  } cases[] = {{"vemo07_20140302103951.txt", 7},
               {"vemo12.txt", 12},
               {"vemo_x.txt", -1},
               {"data.txt", -1},
               {"vemo123_x.txt", 12}};
  for (const auto& c : cases) {
    const std::string name = c.name;
    EXPECT_EQ(DeviceOfLog(TezString(name.begin(), name.end())), c.device) << c.name;
  }
}

}  // namespace
