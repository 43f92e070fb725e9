/*
 * Builds a slot file's name by appending ASCII pieces and decimal numbers to one string, then the
 * log's name unchanged.
 */
#include "core/slot_file_name.h"

#include <charconv>

namespace {

void AppendAscii(TezString& text, std::string_view ascii) {
  for (const char c : ascii) {
    text.push_back(static_cast<TezChar>(c));
  }
}

void AppendDecimal(TezString& text, std::int64_t value) {
  // Exactly enough for the longest 64-bit value, "-9223372036854775808" with 19 digits and a sign,
  // so to_chars cannot run out of room.
  char digits[20];
  AppendAscii(text,
              std::string_view(digits, std::to_chars(digits, digits + sizeof digits, value).ptr));
}

}  // namespace

TezString SlotFileName(std::string_view kind, std::uint32_t module, int channel,
                       const TezString& logName) {
  TezString name;
  AppendAscii(name, "module");
  AppendDecimal(name, module);
  AppendAscii(name, "_ch");
  AppendDecimal(name, channel);
  AppendAscii(name, "_");
  AppendAscii(name, kind);
  AppendAscii(name, "_");
  name += logName;
  return name;
}
