#include "formats/slots_format.h"

#include <new>

#include "core/slot_file_name.h"
#include "core/slot_texts.h"
#include "core/slots.h"

namespace {

// The slot files' texts end within the first slots of their buffers: a channel fills 60,000 of
// them and no count's text is longer than 9 bytes (8001.83, a line feed and a zero), so the rest
// of each file is zero bytes and is not held in memory.
constexpr std::uint32_t kEngTextHeld = kSampleCount * kEngSlotBytes + 16;
constexpr std::uint32_t kRawTextHeld = kSampleCount * kRawSlotBytes + 16;
static_assert(kEngTextHeld >= kEngTextsReach && kRawTextHeld >= kRawTextsReach);

struct SlotShared : FormatCallState {
  SlotTexts texts;
};

struct SlotScratch : FormatWorkerState {
  std::vector<char> engText;
  std::vector<char> rawText;
};

// Writes the held part of a slot text and then zero bytes to the file's full size.
bool WriteSlotText(OutputSink& sink, const std::vector<char>& text, std::uint32_t fileBytes,
                   std::string& reason) {
  return AppendToSink(sink, std::string_view(text.data(), text.size()), reason) &&
         ExtendSink(sink, fileBytes, reason);
}

}  // namespace

std::size_t SlotOutputsMax(const FormatSettings& settings) {
  return 2 * settings.columns.size();
}

void NameSlotOutputs(const FormatSettings& settings, const TezString& logName, std::uint16_t id,
                     std::vector<TezString>& names) {
  names.clear();
  for (const ChannelPick& column : settings.columns) {
    const std::uint32_t module = std::uint32_t{id} + static_cast<std::uint32_t>(column.position);
    names.push_back(SlotFileName("eng", module, column.channel, logName));
    names.push_back(SlotFileName("raw", module, column.channel, logName));
  }
}

bool PrepareSlotCall(FormatCall& call) {
  try {
    auto shared = std::make_unique<SlotShared>();
    BuildSlotTexts(shared->texts);
    call.shared = std::move(shared);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool PrepareSlotScratch(const FormatCall&, FormatScratch& scratch) {
  try {
    auto own = std::make_unique<SlotScratch>();
    own->engText.resize(kEngTextHeld);
    own->rawText.resize(kRawTextHeld);
    scratch.own = std::move(own);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool WriteSlotOutput(const FormatCall& call, FormatScratch& scratch, const LogToWrite& log,
                     std::size_t index, OutputSink& sink, std::string& reason) {
  auto& own = OwnOf<SlotScratch>(scratch);
  if (index % 2 == 1) {
    // The raw text was made with the engineering text just before.
    return WriteSlotText(sink, own.rawText, kRawTextBytes, reason);
  }
  const ChannelPick& column = log.columns[index / 2];
  // Every byte up to the texts' reach is written again; the rest stays zero.
  ConvertToSlotsWithTexts(SlotSource{log.bytes.data(), column.position, column.channel},
                          own.engText, own.rawText, SharedOf<SlotShared>(call).texts);
  return WriteSlotText(sink, own.engText, kEngTextBytes, reason);
}
