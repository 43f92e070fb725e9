#include "dialogue/escape_sequence.h"

namespace {

constexpr int kEscapeByte = 0x1B;

}  // namespace

KeyScan ScanKeys(KeyBytes bytes) {
  int byte = bytes.next(bytes.context, 0);
  for (;;) {
    if (byte == kKeyGone) {
      return KeyScan::kGone;
    }
    if (byte == kKeyNone) {
      return KeyScan::kNoEscape;
    }
    if (byte != kEscapeByte) {
      byte = bytes.next(bytes.context, 0);
      continue;
    }
    const int after = bytes.next(bytes.context, kEscapeFollowMilliseconds);
    // No key's sequence goes on with a line end: that is Escape with Enter typed after it, as
    // from a program that sends whole lines to the terminal.
    if (after == kKeyNone || after == '\r' || after == '\n') {
      return KeyScan::kEscape;
    }
    // Whatever follows belongs to a sequence, except another ESC: that one is judged afresh, so
    // that Escape pressed twice in quick succession still counts.
    byte = after == kEscapeByte || after == kKeyGone ? after : bytes.next(bytes.context, 0);
  }
}
