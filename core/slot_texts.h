// The slot texts of every count made once, for converting many channels into slot files: a
// sample then costs two copies. The bytes are exactly those of WriteEngSlot and WriteRawSlot.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/slots.h"

// Each count's engineering text, line end and zero, then zeros to 16 bytes; its raw text the same
// in 8 bytes.
struct SlotTexts {
  std::array<std::array<char, 16>, 65536> eng;
  std::array<std::array<char, 8>, 65536> raw;
};

// How far the texts of a whole channel reach: the last slot's start and a copied text.
inline constexpr std::size_t kEngTextsReach = (kSampleCount - 1) * kEngSlotBytes + 16;
inline constexpr std::size_t kRawTextsReach = (kSampleCount - 1) * kRawSlotBytes + 8;

// Fills `texts` from the slot writers. Read-only afterwards, so threads may share it.
void BuildSlotTexts(SlotTexts& texts);

// Converts the channel of `source` (whose position must be 0 or 1) as ConvertToSlots does into
// `eng` and `raw`, which hold at least kEngTextsReach and kRawTextsReach bytes and are zero from
// there on. Every byte before those reaches is written, so the buffers may hold an earlier
// channel's texts. A count's engineering value is never negative, so every slot is 7 bytes on.
void ConvertToSlotsWithTexts(const SlotSource& source, std::span<char> eng, std::span<char> raw,
                             const SlotTexts& texts);
