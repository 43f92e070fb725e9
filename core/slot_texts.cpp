#include "core/slot_texts.h"

#include <cstring>

void BuildSlotTexts(SlotTexts& texts) {
  for (std::size_t count = 0; count < texts.eng.size(); ++count) {
    const auto value = static_cast<std::uint16_t>(count);
    SlotState state;
    texts.eng[count].fill('\0');
    texts.raw[count].fill('\0');
    WriteEngSlot(state, ScaleToEngineering(value), texts.eng[count], 0);
    WriteRawSlot(state, value, texts.raw[count], 0);
  }
}

void ConvertToSlotsWithTexts(const SlotSource& source, std::span<char> eng, std::span<char> raw,
                             const SlotTexts& texts) {
  // Each copy reaches past its text with zeros only, and the next slot's copy then writes its own
  // text from its start on: the bytes come out as the slot writers leave them, one by one.
  char* engSlot = eng.data();
  char* rawSlot = raw.data();
  for (int sample = 0; sample < kSampleCount; ++sample) {
    const std::uint16_t count =
        CountAt(source.log, ValueIndex(sample, source.position, source.channel));
    std::memcpy(engSlot, texts.eng[count].data(), 16);
    std::memcpy(rawSlot, texts.raw[count].data(), 8);
    engSlot += kEngSlotBytes;
    rawSlot += kRawSlotBytes;
  }
}
