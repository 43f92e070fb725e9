// What `tezconv info` tells of a log: a table for people, or one JSON line for scripts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/channel_stats.h"
#include "core/log_start.h"
#include "inspect/device_baseline.h"
#include "text/tez_char.h"

struct ChannelInfo {
  std::uint32_t module = 0;  // the module's own number: id, or id + 1 for the second
  int channel = 0;
  ChannelStats stats;
  std::vector<CountRange> sparkline;  // one range per character; empty for no sparkline
  std::optional<ChannelSpike> spike;
  ChannelJudgement judgement;  // against its device's baseline (see device_baseline.h), or alone
};

struct LogInfo {
  std::string name;       // the last component of the path, UTF-8 where it is valid
  std::string path;       // as given, UTF-8 where it is valid
  std::string shownPath;  // the path as a line of a terminal may show it, control bytes escaped
  std::uint64_t bytes = 0;
  int samples = 0;        // whole samples held, at most kSampleCount
  bool complete = false;  // exactly kLogBytes, told and read
  std::uint16_t firstModule = 0;
  std::optional<LogStart> start;
  std::vector<ChannelInfo> channels;
};

// Returns what is known of the log at `path`, whose last component is `name`, of `bytes` bytes
// (its size as read) holding `samples` whole samples, before its channels are described; complete
// when `bytes` is a log's, which a caller that knows the size told may correct.
LogInfo LogInfoOf(const TezString& path, const TezString& name, std::uint64_t bytes, int samples);

// The characters of a sparkline in the table.
inline constexpr int kSparklineColumns = 40;

// Fills `info.channels` from `log` (info.samples whole samples) for each of `picks`, with a
// sparkline of kSparklineColumns over the full log's samples when `sparklines` is set, each
// channel judged as a log alone is (no baseline: counts above 4,095 and spikes).
void DescribeChannels(LogInfo& info, std::span<const std::uint8_t> log,
                      std::span<const ChannelPick> picks, bool sparklines);

// Returns what `info` shows of its channels for a baseline, as a log of `device`.
LogChannels ChannelsOfInfo(const LogInfo& info, int device);

// Returns the table of `info`: lines for the path, size (a short or long log as LengthFlag says it,
// "read"), modules and start time, then one row per channel (constant "yes", "expected" when its
// device's baseline keeps it so, or "no"), then a line per flag of a channel, every line within
// 100 columns and ending in "\n" (the sparklines are UTF-8 block characters). The path is shown
// as `shownPath`.
std::string InfoTable(const LogInfo& info);

// Returns one JSON object and "\n": log, path, bytes, samples, complete, first_module, start
// ("YYYY-MM-DDThh:mm:ss" or null) and channels, each {module, channel, min, max, mean, std,
// above_12_bits, constant, expected_constant, flag}, the flag its judgement's flags joined by "; "
// or null. Bytes of the names that are not UTF-8 become U+FFFD.
std::string InfoJsonLine(const LogInfo& info);
