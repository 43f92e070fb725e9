// Feeds arbitrary bytes as standard input to the answers reader (name, module, channel) and the
// id parsing of the name, and checks every result against a reading of the same bytes done here
// by index arithmetic: what each answer is, and exactly how much of the input it took.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/log_name.h"
#include "dialogue/dialogue.h"
#include "fuzz/fuzz_check.h"

namespace {

// The fuzz bytes as an answer source that also checks how the reader uses it: it may give back
// only the character it read last, at most once before the next read.
struct ByteInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t next;
  bool mayUnread;
  bool lastWasEnd;
};

int ReadByte(void* context) {
  auto* in = static_cast<ByteInput*>(context);
  in->mayUnread = true;
  in->lastWasEnd = in->next == in->size;
  return in->lastWasEnd ? kAnswerEnd : in->data[in->next++];
}

void UnreadByte(void* context, int c) {
  auto* in = static_cast<ByteInput*>(context);
  FUZZ_CHECK(in->mayUnread);
  in->mayUnread = false;
  if (c == kAnswerEnd) {
    FUZZ_CHECK(in->lastWasEnd);
    return;
  }
  FUZZ_CHECK(!in->lastWasEnd && in->next > 0 && in->data[in->next - 1] == c);
  --in->next;
}

bool IsSpace(std::uint8_t c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(std::uint8_t c) {
  return c >= '0' && c <= '9';
}

std::size_t SkipSpace(const std::uint8_t* data, std::size_t size, std::size_t at) {
  while (at < size && IsSpace(data[at])) {
    ++at;
  }
  return at;
}

// The low 16 bits of a decimal: 10^16 is a multiple of 2^16, so only the last 16 digits count.
std::uint16_t LowBitsOfDecimal(const std::uint8_t* digits, std::size_t count, bool negative) {
  const std::size_t first = count > 16 ? count - 16 : 0;
  std::uint64_t value = 0;
  for (std::size_t i = first; i < count; ++i) {
    value = value * 10 + (digits[i] - '0');
  }
  const std::uint64_t low = value % 65536;
  return static_cast<std::uint16_t>(negative ? (65536 - low) % 65536 : low);
}

// Checks one numeric answer read at `at`; returns where the input stands after it.
std::size_t CheckNumber(ByteInput& in, std::size_t at) {
  constexpr std::uint16_t kUntouched = 0xBEEF;
  std::uint16_t value = kUntouched;
  const bool read = ReadNumberAnswer(AnswerSource{ReadByte, UnreadByte, &in}, value);

  at = SkipSpace(in.data, in.size, at);
  bool negative = false;
  if (at < in.size && (in.data[at] == '-' || in.data[at] == '+')) {
    negative = in.data[at] == '-';
    ++at;
  }
  std::size_t end = at;
  while (end < in.size && IsDigit(in.data[end])) {
    ++end;
  }
  FUZZ_CHECK(read == (end > at));
  FUZZ_CHECK(value == (read ? LowBitsOfDecimal(in.data + at, end - at, negative) : kUntouched));
  FUZZ_CHECK(in.next == end);
  return end;
}

// The id as scanf's "vemo%2d" would take it, the field cut out and handed to strtol.
std::uint16_t ReferenceId(const TezString& name, std::uint16_t unmatched) {
  if (name.compare(0, 4, "vemo") != 0) {
    return unmatched;
  }
  std::size_t at = 4;
  while (at < name.size() && IsSpace(static_cast<std::uint8_t>(name[at]))) {
    ++at;
  }
  char field[3] = {};
  name.copy(field, 2, at < name.size() ? at : name.size());
  char* end = nullptr;
  const long value = std::strtol(field, &end, 10);
  return end == field ? unmatched : static_cast<std::uint16_t>(value);
}

void CheckId(const TezString& name) {
  FUZZ_CHECK(LogIdFromName(name) == ReferenceId(name, 0));
  FUZZ_CHECK(LogIdFromName(name, 0xBEEF) == ReferenceId(name, 0xBEEF));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ByteInput in{data, size, 0, false, false};
  const TezString untouched = "untouched";
  TezString name = untouched;
  const bool read = ReadNameAnswer(AnswerSource{ReadByte, UnreadByte, &in}, name);

  const std::size_t start = SkipSpace(data, size, 0);
  std::size_t end = start;
  while (end < size && !IsSpace(data[end])) {
    ++end;
  }
  FUZZ_CHECK(read == (start < size));
  FUZZ_CHECK(in.next == end);
  if (read) {
    const void* zero = std::memchr(data + start, 0, end - start);
    const std::size_t length =
        zero == nullptr
            ? end - start
            : static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - (data + start));
    FUZZ_CHECK(name == TezString(reinterpret_cast<const char*>(data + start), length));
  } else {
    FUZZ_CHECK(name == untouched);
  }
  CheckId(name);
  // White space after "vemo" never reaches the parser through the reader; the raw bytes do.
  CheckId(TezString(reinterpret_cast<const char*>(data), size));

  end = CheckNumber(in, end);  // the module
  CheckNumber(in, end);        // the channel
  return 0;
}
