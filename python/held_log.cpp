#include "python/held_log.h"

#include <filesystem>
#include <span>

#include "batch/log_options.h"
#include "core/log_layout.h"
#include "core/log_name.h"
#include "inspect/info_report.h"
#include "platform/log_file.h"
#include "platform/native_text.h"
#include "python/product_scale.h"

bool ReadHeldLog(const TezString& path, bool partial, HeldLog& held, LogRefusal& refusal) {
  held.path = path;
  held.name = std::filesystem::path(path).filename().native();
  held.buffer.assign(kLogBytes, 0);
  if (!ReadCheckedLog(path, partial, held.buffer, held.log, refusal)) {
    return false;
  }
  // Only a full log's bytes are read, so with `partial` a longer file reads as a full log: its size
  // tells them apart, as info reports it.
  held.fileBytes = held.log.bytes;
  FileFacts facts;
  if (partial && held.log.bytes == kLogBytes && IdentifyFile(path, facts) &&
      facts.identity == held.log.identity && facts.size > held.log.bytes) {
    held.fileBytes = facts.size;
  }
  held.complete = held.fileBytes == kLogBytes;
  held.firstModule = LogIdFromName(held.name);
  held.start = LogStartFromName(held.name);
  return true;
}

const float* HeldLogValues(HeldLog& held) {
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
  // The same steps as info's report of a log, with every channel.
  LogInfo info;
  info.name = NameBytes(held.name);
  info.path = NameBytes(held.path);
  info.bytes = held.fileBytes;
  info.samples = held.log.samples;
  info.complete = held.complete;
  info.firstModule = held.firstModule;
  info.start = held.start;
  const std::vector<ChannelPick> picks = ChosenPicks(LogOptions{});
  DescribeChannels(info,
                   std::span<const std::uint8_t>(held.buffer)
                       .first(static_cast<std::size_t>(held.log.samples) * kSampleBytes),
                   picks, false);
  return InfoJsonLine(info);
}
