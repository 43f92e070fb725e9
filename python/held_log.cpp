/*
 * Fills a HeldLog from a file or from bytes already in memory, then derives the engineering values
 * and the info line from it. Both ways in set the path, take the name's facts from it, and hand a
 * zeroed buffer to the checks, so a refused log still has its name. The values are computed on the
 * first request and kept in the HeldLog.
 */
#include "python/held_log.h"

#include <span>

#include "batch/log_list.h"
#include "core/log_layout.h"
#include "core/log_name.h"
#include "inspect/info_report.h"
#include "log/value_choice.h"
#include "platform/log_file.h"
#include "python/product_scale.h"

void NameHeldLog(HeldLog& held) {
  held.name = LogName(held.path);
  held.firstModule = LogIdFromName(held.name);
  held.start = LogStartFromName(held.name);
}

bool ReadHeldLog(const TezString& path, bool partial, HeldLog& held, LogRefusal& refusal) {
  held.path = path;
  NameHeldLog(held);
  // Always the full size, so that a short log is followed by zeros and a second read into the same
  // object leaves no bytes of the first.
  held.buffer.assign(kLogBytes, 0);
  if (!ReadCheckedLog(path, partial, held.buffer, held.log, refusal)) {
    return false;
  }
  // Only a full log's bytes are read, so with `partial` a longer file reads as a full log: its size
  // tells them apart, as info reports it.
  held.fileBytes = held.log.bytes;
  FileFacts facts;
  // The identity must match as well: had another file taken the path since the read, its size
  // would say nothing of the bytes held.
  if (partial && held.log.bytes == kLogBytes && IdentifyFile(path, facts) &&
      facts.identity == held.log.identity && facts.size > held.log.bytes) {
    held.fileBytes = facts.size;
  }
  held.complete = held.fileBytes == kLogBytes;
  return true;
}

bool HoldLogBytes(const TezString& path, std::span<const std::uint8_t> bytes, std::uint64_t size,
                  bool partial, HeldLog& held, LogRefusal& refusal) {
  held.path = path;
  NameHeldLog(held);
  held.buffer.assign(kLogBytes, 0);
  if (!CheckLogBytes(bytes, size, partial, held.buffer, held.log, refusal)) {
    return false;
  }
  held.fileBytes = size;
  held.complete = held.fileBytes == kLogBytes;
  return true;
}

const float* HeldLogValues(HeldLog& held) {
  // Callers that come while the array is being filled wait here until it is whole. If `new`
  // throws, the flag stays unset and the next call tries again.
  std::call_once(held.valuesMade, [&held] {
    const std::size_t counts = static_cast<std::size_t>(held.log.samples) * kValuesPerSample;
    // Left unset until written below: a pass over the memory fewer.
    held.values.reset(new float[counts]);
    const std::uint8_t* log = held.buffer.data();
    float* values = held.values.get();
    for (std::size_t i = 0; i < counts; ++i) {
      values[i] = ScaleCountByProduct(CountAt(log, i));
    }
  });
  return held.values.get();
}

std::string HeldLogInfoJson(const HeldLog& held) {
  LogInfo info = LogInfoOf(held.path, held.name, held.fileBytes, held.log.samples);
  ValueChoice every;
  every.positions.fill(true);
  every.channels.fill(true);
  const std::vector<ChannelPick> picks = PicksOf(every);
  // The zeros that fill the buffer past a short log are left out, as they would pull its minimum
  // and mean towards 0.
  DescribeChannels(info,
                   std::span<const std::uint8_t>(held.buffer)
                       .first(static_cast<std::size_t>(held.log.samples) * kSampleBytes),
                   picks, false);
  return InfoJsonLine(info);
}
