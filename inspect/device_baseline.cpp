/*
 * Reduces each log to a per-channel state, gathers the states of a device's full logs into a
 * baseline, and words what is unusual about a log against it. Data runs from LogChannelsOf through
 * DeviceBaselines and BaselineOf to JudgeChannels. Channels are matched between logs by index
 * alone, so the logs must all be built from the same picks in the same order. A log takes part in
 * the baseline it is judged by, which is why a state must hold in more than half of the full logs
 * to count as usual.
 */
#include "inspect/device_baseline.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/channel_stats.h"
#include "core/log_layout.h"
#include "core/log_name.h"
#include "core/slots.h"
#include "core/two_decimals.h"
#include "text/grouped_decimal.h"

namespace {

std::string Value(std::uint16_t count) {
  return TwoDecimalsText(ScaleToEngineering(count));
}

std::string Samples(int samples) {
  return GroupedDecimal(static_cast<std::uint64_t>(samples)) +
         (samples == 1 ? " sample" : " samples");
}

// The baseline of one channel from how its device's full logs hold it.
struct Tally {
  // Each full log adds one to `varying` or to one count in `constantAt`, so together they never
  // exceed the number of full logs.
  int varying = 0;
  std::map<std::uint16_t, int> constantAt;
};

// Both tests ask for a strict majority, so at most one state can pass and the order of the tests
// doesn't matter. With four logs, two varying and two constant at 0, 2 * 2 > 4 fails for both and
// the kind stays kMixed.
ChannelBaseline BaselineFrom(const ChannelState& state, const Tally& tally, int logs) {
  ChannelBaseline baseline;
  baseline.module = state.module;
  baseline.channel = state.channel;
  if (2 * tally.varying > logs) {
    baseline.kind = ChannelBaseline::Kind::kVarying;
  }
  for (const auto& [count, times] : tally.constantAt) {
    if (2 * times > logs) {
      baseline.kind = ChannelBaseline::Kind::kConstant;
      baseline.count = count;
    }
  }
  return baseline;
}

}  // namespace

LogChannels LogChannelsOf(std::span<const std::uint8_t> log, int samples,
                          std::span<const ChannelPick> picks, std::uint16_t firstModule,
                          int device) {
  LogChannels channels;
  channels.device = device;
  channels.full = samples == kSampleCount;
  for (const ChannelPick& pick : picks) {
    const ChannelStats stats = ComputeChannelStats(log, samples, pick.position, pick.channel);
    ChannelState state;
    state.module = std::uint32_t{firstModule} + static_cast<std::uint32_t>(pick.position);
    state.channel = pick.channel;
    state.constant = stats.constant;
    // The least count is every sample's count when the channel is constant. For a varying channel
    // it is only the minimum, so read it only after checking `constant`.
    state.count = stats.minCount;
    state.aboveTwelveBits = stats.aboveTwelveBits;
    state.spike = FindChannelSpike(log, samples, pick.position, pick.channel);
    channels.channels.push_back(state);
  }
  return channels;
}

int DeviceOfLog(const TezString& name) {
  // Two different stand-ins for a name of no device: a number read from the name gives both.
  const std::uint16_t one = LogIdFromName(name, 0);
  // "vemo_x.txt" gives 0 and then 1, hence -1, while a name that really reads as 0 gives 0 twice
  // and stays device 0.
  return one == LogIdFromName(name, 1) ? one : -1;
}

std::vector<DeviceBaseline> DeviceBaselines(std::span<const LogChannels> logs) {
  // The map's order makes the result ascend by device. Its pointers refer into `logs` and are used
  // only during this call.
  std::map<int, std::vector<const LogChannels*>> byDevice;
  for (const LogChannels& log : logs) {
    if (log.device >= 0) {
      byDevice[log.device].push_back(&log);
    }
  }
  std::vector<DeviceBaseline> baselines;
  for (const auto& [device, deviceLogs] : byDevice) {
    DeviceBaseline baseline;
    baseline.device = device;
    baseline.logs = static_cast<int>(deviceLogs.size());
    std::vector<Tally> tallies;
    const LogChannels* pattern = nullptr;
    for (const LogChannels* log : deviceLogs) {
      // Short logs count in `logs` but never vote.
      if (!log->full) {
        continue;
      }
      ++baseline.fullLogs;
      pattern = log;
      // Grows only, keeping earlier tallies, so every channel of `pattern` has one below.
      tallies.resize(std::max(tallies.size(), log->channels.size()));
      for (std::size_t c = 0; c < log->channels.size(); ++c) {
        const ChannelState& state = log->channels[c];
        if (state.constant) {
          ++tallies[c].constantAt[state.count];
        } else {
          ++tallies[c].varying;
        }
      }
    }
    // Below the least, the baseline is still returned, with its counts but no channels.
    if (pattern != nullptr && baseline.fullLogs >= kBaselineLeastLogs) {
      for (std::size_t c = 0; c < pattern->channels.size(); ++c) {
        baseline.channels.push_back(
            BaselineFrom(pattern->channels[c], tallies[c], baseline.fullLogs));
      }
    }
    baselines.push_back(std::move(baseline));
  }
  return baselines;
}

// The pointer refers into `baselines` and is valid only as long as that storage.
const DeviceBaseline* BaselineOf(std::span<const DeviceBaseline> baselines, int device) {
  for (const DeviceBaseline& baseline : baselines) {
    if (baseline.device == device) {
      return &baseline;
    }
  }
  return nullptr;
}

std::vector<ChannelJudgement> JudgeChannels(const LogChannels& log,
                                            const DeviceBaseline* baseline) {
  std::vector<ChannelJudgement> judgements(log.channels.size());
  for (std::size_t c = 0; c < log.channels.size(); ++c) {
    const ChannelState& state = log.channels[c];
    ChannelJudgement& judgement = judgements[c];
    // The size test also covers a baseline left without channels for want of full logs.
    const bool judged = baseline != nullptr && c < baseline->channels.size();
    if (judged) {
      const ChannelBaseline& usual = baseline->channels[c];
      const bool usuallyConstant = usual.kind == ChannelBaseline::Kind::kConstant;
      // A short log may still confirm the usual constant, but the next branch flags a constant
      // only in a full log. A kMixed channel is not usually constant, so there a constant is
      // flagged too.
      if (state.constant && usuallyConstant && usual.count == state.count) {
        judgement.expectedConstant = true;
      } else if (state.constant && log.full) {
        judgement.flags.push_back(usuallyConstant ? "constant at " + Value(state.count) + ", not " +
                                                        Value(usual.count)
                                  : state.count == 0 ? "went constant at 0.00"
                                                     : "stuck at " + Value(state.count));
      } else if (!state.constant && usuallyConstant && !state.spike) {
        // A lone spike on a channel otherwise still is told as the spike alone.
        judgement.flags.emplace_back("came alive");
      }
    }
    // These two flags need no baseline and follow any flag from it, so the order of phrases is
    // fixed.
    if (state.aboveTwelveBits > 0) {
      judgement.flags.push_back("counts above 4,095 (" + Samples(state.aboveTwelveBits) + ")");
    }
    if (state.spike) {
      judgement.flags.push_back("spike to " + Value(state.spike->count) + " at sample " +
                                GroupedDecimal(static_cast<std::uint64_t>(state.spike->sample)));
    }
  }
  return judgements;
}
