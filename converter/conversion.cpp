#include "conversion.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "digit_words.h"
#include "progress_line.h"
#include "sample_log.h"
#include "scaling.h"
#include "two_decimals.h"

char* engText = nullptr;
char* rawText = nullptr;
std::int32_t engOffset = 0;
std::int32_t rawOffset = 0;
float lastEng = 0.0F;

namespace {

// The raw texts of counts 0-9,999 with their line end and zero, "   7\n" for 7, each packed in
// the low six bytes of a word, so that a slot costs one load and one store.
constexpr auto kRawTextWords = [] {
  std::array<std::uint64_t, 10000> words{};
  for (unsigned count = 0; count < words.size(); ++count) {
    std::uint64_t word = std::uint64_t{kDigitPairWords[count / 100]} |
                         std::uint64_t{kDigitPairWords[count % 100]} << 16 |
                         std::uint64_t{'\n'} << 32;
    // Each leading '0' (0x30) becomes a space (0x20).
    for (unsigned place = 1000, byte = 0; place > 1 && count < place; place /= 10, ++byte) {
      word -= std::uint64_t{0x10} << (8 * byte);
    }
    words[count] = word;
  }
  return words;
}();

// Returns the bytes of `buffer` from `offset` on, none when `offset` lies outside it.
std::size_t RoomAt(std::span<char> buffer, std::int32_t offset) {
  if (offset < 0 || static_cast<std::size_t>(offset) >= buffer.size()) {
    return 0;
  }
  return buffer.size() - static_cast<std::size_t>(offset);
}

// Copies `text` to `offset` of `buffer`, cut at the buffer's end.
void PutClipped(std::span<char> buffer, std::int32_t offset, const char* text, std::size_t length) {
  const std::size_t room = RoomAt(buffer, offset);
  if (room != 0) {
    std::memcpy(buffer.data() + offset, text, length < room ? length : room);
  }
}

// Returns the position of `run.module` within each sample: 0 for `id`, 1 for `id` + 1, or -1.
int ModulePosition(const RunParameters& run) {
  if (run.module == run.id) {
    return 0;
  }
  // The second module's number is not wrapped at 16 bits: id 65,535 has no second module.
  if (static_cast<std::uint32_t>(run.module) == static_cast<std::uint32_t>(run.id) + 1) {
    return 1;
  }
  return -1;
}

// The engineering text of `value` with its line end and zero at `offset`, for the values and
// the buffer ends that the in-place writer leaves.
void PutEngText(float value, std::span<char> buffer, std::int32_t offset) {
  constexpr std::size_t kTextMax = kTwoDecimalsMax + 2;
  if (RoomAt(buffer, offset) >= kTextMax) {
    char* slot = buffer.data() + offset;
    const std::size_t length = FormatTwoDecimals(value, slot);
    slot[length] = '\n';
    slot[length + 1] = '\0';
    return;
  }
  char text[kTextMax];
  std::size_t length = FormatTwoDecimals(value, text);
  text[length++] = '\n';
  text[length++] = '\0';
  PutClipped(buffer, offset, text, length);
}

// "%4d\n" of `count` and a zero at `offset`, cut at the buffer's end.
void PutRawText(std::uint16_t count, std::span<char> buffer, std::int32_t offset) {
  // Right-aligned in four places, wider for five digits, then the line end and a zero.
  char text[7] = {' ', ' ', ' ', ' ', ' ', '\n', '\0'};
  char* start = text + 5;
  unsigned value = count;
  do {
    *--start = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  if (start > text + 1) {
    start = text + 1;
  }
  PutClipped(buffer, offset, start, static_cast<std::size_t>(text + sizeof text - start));
}

}  // namespace

bool PrepareTextBuffers() {
  // Frees earlier buffers, so a repeated call leaks nothing.
  ReleaseTextBuffers();
  engText = static_cast<char*>(std::calloc(kEngTextBytes, 1));
  rawText = static_cast<char*>(std::calloc(kRawTextBytes, 1));
  // After a failure one buffer may still be held; ReleaseTextBuffers frees it.
  return engText != nullptr && rawText != nullptr;
}

void ReleaseTextBuffers() {
  std::free(engText);
  std::free(rawText);
  engText = nullptr;
  rawText = nullptr;
}

void ResetSlots() {
  engOffset = 0;
  rawOffset = 0;
  lastEng = 0.0F;
}

void FormatEngSlot(float value, std::span<char> buffer, std::int32_t k) {
  if (k != 0) {
    // A negative value, or one that is not a number, took one byte more for its sign.
    engOffset += lastEng >= 0.0F ? 7 : 8;
  }
  lastEng = value;
  if (RoomAt(buffer, engOffset) < 8 ||
      FormatSmallTwoDecimalsLine(value, buffer.data() + engOffset) == 0) {
    PutEngText(value, buffer, engOffset);
  }
}

void FormatRawSlot(std::uint16_t count, std::span<char> buffer, std::int32_t k) {
  if (k != 0) {
    rawOffset += static_cast<std::int32_t>(kRawSlotBytes);
  }
  if (count >= 10000 || RoomAt(buffer, rawOffset) < 6) {
    PutRawText(count, buffer, rawOffset);
    return;
  }
  StoreLowBytes<6>(buffer.data() + rawOffset, kRawTextWords[count]);
}

namespace {

void ConvertLoop(RunParameters& run, bool progress) {
  run.module = static_cast<std::uint16_t>(run.id + run.selection);
  const int position = ModulePosition(run);
  const std::span<char> eng(engText, kEngTextBytes);
  const std::span<char> raw(rawText, kRawTextBytes);
  ResetSlots();
  std::int32_t k = 0;
  for (int sample = 0; sample < kSampleCount; ++sample) {
    if (progress) {
      PrintProgress(sample);
    }
    if (position < 0) {
      continue;
    }
    const std::uint16_t count =
        CountAt(samples, static_cast<std::size_t>(sample) * kValuesPerSample +
                             static_cast<std::size_t>(position) * kChannelsPerModule + run.channel);
    float value = 0.0F;
    ScaleCount(500.0F, 0.0F, &value, count, 12);
    FormatEngSlot(value, eng, k);
    FormatRawSlot(count, raw, k);
    ++k;
  }
}

}  // namespace

void ConvertChannel(RunParameters& run) {
  ConvertLoop(run, true);
}

void ConvertChannelSilently(RunParameters& run) {
  ConvertLoop(run, false);
}
