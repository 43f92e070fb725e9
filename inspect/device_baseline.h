// The baseline a call's logs are judged by: a channel's state in a log against the same channel in
// the other logs of the same device (the log's first module). A device's unused channels are
// constant in all its logs and expected so; a channel that goes constant where the device's logs
// vary it, or varies where they keep it constant, is a fault to show.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/log_layout.h"
#include "inspect/channel_spike.h"
#include "text/tez_char.h"

// What one log shows of one channel.
struct ChannelState {
  std::uint32_t module = 0;  // the module's own number
  int channel = 0;
  bool constant = false;
  std::uint16_t count = 0;  // every sample's, when constant
  int aboveTwelveBits = 0;  // samples with a count above 4,095
  std::optional<ChannelSpike> spike;
};

// What one log shows of its channels, all logs of a call having the same channels.
struct LogChannels {
  int device = -1;    // the log's first module; -1 when its name names none
  bool full = false;  // holds a full log's samples: only such logs make a baseline
  std::vector<ChannelState> channels;
};

// Returns what the first `samples` samples of `log` (whole samples, at most kSampleCount) show of
// each of `picks`, for a log whose first module is `firstModule` and whose device is `device`.
LogChannels LogChannelsOf(std::span<const std::uint8_t> log, int samples,
                          std::span<const ChannelPick> picks, std::uint16_t firstModule,
                          int device);

// The full logs a device needs for its baseline: with three, one log unlike the others is told.
inline constexpr int kBaselineLeastLogs = 3;

// What a device's full logs make of one channel.
struct ChannelBaseline {
  std::uint32_t module = 0;
  int channel = 0;
  // Constant at `count` in more than half of the full logs, varying in more than half, or neither.
  enum class Kind { kConstant, kVarying, kMixed } kind = Kind::kMixed;
  std::uint16_t count = 0;
};

struct DeviceBaseline {
  int device = -1;
  int logs = 0;                           // the device's logs that were read
  int fullLogs = 0;                       // of them, those of a full log's samples
  std::vector<ChannelBaseline> channels;  // in the logs' order of channels; empty below the least
};

// Returns the baseline of each device of `logs`, devices ascending; a device of fewer than
// kBaselineLeastLogs full logs has its counts and no channels. Logs whose name names no device
// (-1) have none.
std::vector<DeviceBaseline> DeviceBaselines(std::span<const LogChannels> logs);

// Returns the baseline of `device` in `baselines`, or null.
const DeviceBaseline* BaselineOf(std::span<const DeviceBaseline> baselines, int device);

// How one channel of a log is judged.
struct ChannelJudgement {
  bool expectedConstant = false;   // constant as the device's full logs keep it: shown muted
  std::vector<std::string> flags;  // what is wrong, each a short phrase; none when nothing is
};

// Returns the judgement of each channel of `log` (in its order) against `baseline` (null for a log
// of no device or a device without a baseline). Constant where the baseline holds the channel
// constant at the same count is expected; constant otherwise in a full log is "went constant at
// 0.00" (count 0), "stuck at 244.20", or "constant at 0.00, not 100.00" where the baseline holds
// another count; varying where the baseline holds it constant is "came alive". A short log's
// constant channel is never flagged: over a part of a log a slow signal may well stand still.
// Whatever the baseline, "counts above 4,095 (N samples)" and "spike to V at sample N".
std::vector<ChannelJudgement> JudgeChannels(const LogChannels& log, const DeviceBaseline* baseline);

// Returns the device of the log named `name` (the last component of its path): its first module as
// LogIdFromName reads it, or -1 when the name does not begin so.
int DeviceOfLog(const TezString& name);
