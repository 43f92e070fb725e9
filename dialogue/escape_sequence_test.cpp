#include "dialogue/escape_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A byte that reaches the terminal `at` milliseconds after the scan begins.
struct Arrival {
  char byte;
  unsigned at;
};

// A terminal's input on a clock of its own: a wait for a byte moves the clock to the byte's
// arrival, or by the whole wait when none arrives within it.
struct Script {
  std::vector<Arrival> arrivals;
  bool goneAfterLast = false;
  std::size_t next = 0;
  unsigned now = 0;
};

int NextScripted(void* context, unsigned waitMilliseconds) {
  auto* script = static_cast<Script*>(context);
  if (script->next == script->arrivals.size()) {
    if (script->goneAfterLast) {
      return kKeyGone;
    }
    script->now += waitMilliseconds;
    return kKeyNone;
  }
  const Arrival arrival = script->arrivals[script->next];
  if (arrival.at > script->now + waitMilliseconds) {
    script->now += waitMilliseconds;
    return kKeyNone;
  }
  if (arrival.at > script->now) {
    script->now = arrival.at;
  }
  ++script->next;
  return static_cast<unsigned char>(arrival.byte);
}

// Bytes that arrive together at `at`.
std::vector<Arrival> Together(const std::string& bytes, unsigned at = 0) {
  std::vector<Arrival> arrivals;
  for (const char byte : bytes) {
    arrivals.push_back({byte, at});
  }
  return arrivals;
}

std::vector<Arrival> operator+(std::vector<Arrival> first, const std::vector<Arrival>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

constexpr unsigned kWait = kEscapeFollowMilliseconds;

TEST(ScanKeys, TellsTheEscapeKeyFromSequencesThatBeginWithItsByte) {
  struct Case {
    const char* label;
    std::vector<Arrival> arrivals;
    bool goneAfterLast;
    KeyScan result;
    std::size_t left;  // bytes still unread afterwards
    unsigned endsAt;   // the script's clock when the scan returns
  };
  const Case cases[] = {
      {"nothing typed", {}, false, KeyScan::kNoEscape, 0, 0},
      {"typed text", Together("q\nabc"), false, KeyScan::kNoEscape, 0, 0},
      {"a lone ESC", Together("\x1b"), false, KeyScan::kEscape, 0, kWait},
      {"ESC after typed text", Together("abc\x1b"), false, KeyScan::kEscape, 0, kWait},
      {"arrow up", Together("\x1b[A"), false, KeyScan::kNoEscape, 0, 0},
      {"Ctrl+arrow", Together("\x1b[1;5C"), false, KeyScan::kNoEscape, 0, 0},
      {"F1 as SS3", Together("\x1bOP"), false, KeyScan::kNoEscape, 0, 0},
      {"F5", Together("\x1b[15~"), false, KeyScan::kNoEscape, 0, 0},
      {"Alt+x", Together("\x1bx"), false, KeyScan::kNoEscape, 0, 0},
      {"Escape sent with a line end", Together("\x1b\nq"), false, KeyScan::kEscape, 1, 0},
      {"Escape sent with CR LF", Together("\x1b\r\n"), false, KeyScan::kEscape, 1, 0},
      {"arrows, then the Escape key", Together("\x1b[A\x1b[B\x1b"), false, KeyScan::kEscape, 0,
       kWait},
      {"the rest of a sequence just within the wait", Together("\x1b") + Together("[A", kWait),
       false, KeyScan::kNoEscape, 0, kWait},
      {"a byte after the wait is a key of its own", Together("\x1b") + Together("[A", kWait + 1),
       false, KeyScan::kEscape, 2, kWait},
      {"the tail of a sequence split later is ordinary text", Together("\x1b[") + Together("A", 3),
       false, KeyScan::kNoEscape, 1, 0},
      {"Escape pressed twice at once", Together("\x1b\x1b"), false, KeyScan::kEscape, 0, kWait},
      {"Escape, then Escape again within the wait", Together("\x1b") + Together("\x1b", 30), false,
       KeyScan::kEscape, 0, 30 + kWait},
      {"Alt+arrow sent as ESC ESC [ A", Together("\x1b\x1b[A"), false, KeyScan::kNoEscape, 0, 0},
      {"Escape ends the scan before later keys", Together("\x1b") + Together("q", kWait + 50),
       false, KeyScan::kEscape, 1, kWait},
      {"terminal gone", {}, true, KeyScan::kGone, 0, 0},
      {"terminal gone after text", Together("ab"), true, KeyScan::kGone, 0, 0},
      {"terminal gone while an ESC waits", Together("\x1b"), true, KeyScan::kGone, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Script script{c.arrivals, c.goneAfterLast};
    EXPECT_EQ(ScanKeys(KeyBytes{NextScripted, &script}), c.result);
    EXPECT_EQ(script.arrivals.size() - script.next, c.left);
    EXPECT_EQ(script.now, c.endsAt);
  }
}

}  // namespace
