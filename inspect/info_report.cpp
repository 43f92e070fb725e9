#include "inspect/info_report.h"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>

#include "core/log_layout.h"
#include "core/log_name.h"
#include "core/two_decimals.h"
#include "inspect/log_length.h"
#include "platform/native_text.h"
#include "text/grouped_decimal.h"
#include "text/message_text.h"

namespace {

// A value of the slot files as they hold it: "123.45", an exact half rounded away from zero.
std::string TwoDecimals(float value) {
  return TwoDecimalsText(value);
}

// A figure computed in double, such as the mean or the deviation, rounded to two decimals.
std::string TwoDecimals(double value) {
  char text[64];
  const std::to_chars_result end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
  return {text, end.ptr};
}

// The mean's text, never outside the min and max beside it: those are the texts of the floats the
// files hold, which above 4,095 may lie a rounding step away from the double mean.
std::string MeanText(const ChannelStats& stats) {
  if (stats.mean <= stats.min) {
    return TwoDecimals(stats.min);
  }
  if (stats.mean >= stats.max) {
    return TwoDecimals(stats.max);
  }
  return TwoDecimals(stats.mean);
}

// `text` right-aligned in `width` columns (the texts here are ASCII).
std::string Right(const std::string& text, std::size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + text;
}

std::string Left(const std::string& text, std::size_t width) {
  return text + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

// One block character per range, its height the highest count under it on the 12-bit scale.
std::string Sparkline(const std::vector<CountRange>& ranges) {
  static constexpr std::string_view kBlocks[] = {"▁", "▂", "▃", "▄", "▅", "▆", "▇", "█"};
  std::string line;
  for (const CountRange& range : ranges) {
    if (range.samples == 0) {
      line += ' ';
      continue;
    }
    const unsigned high = range.high > kLargestCount ? kLargestCount : range.high;
    line += kBlocks[high * 8 / (kLargestCount + 1U)];
  }
  return line;
}

}  // namespace

LogInfo LogInfoOf(const TezString& path, const TezString& name, std::uint64_t bytes, int samples) {
  LogInfo info;
  info.name = NameBytes(name);
  info.path = NameBytes(path);
  info.shownPath = EscapedName(info.path);
  info.bytes = bytes;
  info.samples = samples;
  info.complete = bytes == kLogBytes;
  info.firstModule = LogIdFromName(name);
  info.start = LogStartFromName(name);
  return info;
}

void DescribeChannels(LogInfo& info, std::span<const std::uint8_t> log,
                      std::span<const ChannelPick> picks, bool sparklines) {
  for (const ChannelPick& pick : picks) {
    ChannelInfo channel;
    channel.module = std::uint32_t{info.firstModule} + static_cast<std::uint32_t>(pick.position);
    channel.channel = pick.channel;
    channel.stats = ComputeChannelStats(log, info.samples, pick.position, pick.channel);
    if (sparklines) {
      channel.sparkline = CountEnvelope(log, info.samples, pick.position, pick.channel,
                                        kSampleCount, kSparklineColumns);
    }
    channel.spike = FindChannelSpike(log, info.samples, pick.position, pick.channel);
    info.channels.push_back(std::move(channel));
  }
  const std::vector<ChannelJudgement> judgements = JudgeChannels(ChannelsOfInfo(info, -1), nullptr);
  for (std::size_t c = 0; c < judgements.size(); ++c) {
    info.channels[c].judgement = judgements[c];
  }
}

LogChannels ChannelsOfInfo(const LogInfo& info, int device) {
  LogChannels channels;
  channels.device = device;
  channels.full = info.samples == kSampleCount;
  for (const ChannelInfo& channel : info.channels) {
    channels.channels.push_back({channel.module, channel.channel, channel.stats.constant,
                                 channel.stats.minCount, channel.stats.aboveTwelveBits,
                                 channel.spike});
  }
  return channels;
}

std::string InfoTable(const LogInfo& info) {
  std::string table = "log      " + info.shownPath + "\n";
  std::string length = LengthFlag(info.bytes, "read");
  if (info.complete) {
    length = GroupedDecimal(info.samples) + " samples, complete";
  } else if (length.empty()) {
    // A log's bytes read from a file that tells another size, and may read on.
    length = GroupedDecimal(info.samples) + " samples read, not complete: it tells another size";
  }
  table += "size     " + GroupedDecimal(info.bytes) + " bytes, " + length + "\n";
  table += "modules  " + std::to_string(info.firstModule) + " and " +
           std::to_string(std::uint32_t{info.firstModule} + 1) + "\n";
  table += "start    " + (info.start ? FormatLogStart(*info.start, ' ') : "unknown") + "\n";
  bool sparklines = false;
  for (const ChannelInfo& channel : info.channels) {
    sparklines = sparklines || !channel.sparkline.empty();
  }
  table += Right("module", 6) + Right("ch", 3) + Right("min", 8) + Right("max", 8) +
           Right("mean", 8) + Right("std", 8) + Right(">4095", 7) + " " + Left("constant", 8);
  table += sparklines ? " over the log\n" : "\n";
  for (const ChannelInfo& channel : info.channels) {
    const ChannelStats& stats = channel.stats;
    std::string row = Right(std::to_string(channel.module), 6) +
                      Right(std::to_string(channel.channel), 3) + Right(TwoDecimals(stats.min), 8) +
                      Right(TwoDecimals(stats.max), 8) + Right(MeanText(stats), 8) +
                      Right(TwoDecimals(stats.std), 8) +
                      Right(std::to_string(stats.aboveTwelveBits), 7) + " " +
                      Left(channel.judgement.expectedConstant ? "expected"
                           : stats.constant                   ? "yes"
                                                              : "no",
                           8);
    if (!channel.sparkline.empty()) {
      row += ' ';
      row += Sparkline(channel.sparkline);
    }
    while (!row.empty() && row.back() == ' ') {
      row.pop_back();
    }
    table += row + "\n";
  }
  for (const ChannelInfo& channel : info.channels) {
    for (const std::string& flag : channel.judgement.flags) {
      table += "flag     module " + std::to_string(channel.module) + " ch " +
               std::to_string(channel.channel) + ": " + flag + "\n";
    }
  }
  return table;
}

std::string InfoJsonLine(const LogInfo& info) {
  // Made of one value at a time, the exact text the library gives a whole object: a nested
  // object would need memory to be destroyed, and with none left that ends the program.
  std::string line;
  const auto add = [&line](std::string_view key, const nlohmann::ordered_json& value) {
    line += line.empty() || line.back() == '{' ? "" : ",";
    line += '"';
    line += key;
    line += "\":";
    // Invalid UTF-8 in a name is replaced rather than thrown about; nothing else here can throw.
    line += value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  };
  line += '{';
  add("log", info.name);
  add("path", info.path);
  add("bytes", info.bytes);
  add("samples", info.samples);
  add("complete", info.complete);
  add("first_module", info.firstModule);
  add("start", info.start ? nlohmann::ordered_json(FormatLogStart(*info.start, 'T')) : nullptr);
  line += ",\"channels\":[";
  for (const ChannelInfo& channel : info.channels) {
    line += line.back() == '[' ? "{" : ",{";
    add("module", channel.module);
    add("channel", channel.channel);
    add("min", channel.stats.minExact);
    add("max", channel.stats.maxExact);
    add("mean", channel.stats.mean);
    add("std", channel.stats.std);
    add("above_12_bits", channel.stats.aboveTwelveBits);
    add("constant", channel.stats.constant);
    add("expected_constant", channel.judgement.expectedConstant);
    std::string flag;
    for (const std::string& one : channel.judgement.flags) {
      flag += (flag.empty() ? "" : "; ") + one;
    }
    add("flag", flag.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(flag));
    line += '}';
  }
  line += "]}\n";
  return line;
}
