#include "dialogue/dialogue.h"

#include <utility>

#include "dialogue/console.h"

namespace {

static_assert(kAnswerEnd == kConsoleEnd, "console characters pass through as answers");

// Returns whether `c` is white space as scanf skips it before "%s" and "%d".
bool IsScanfSpace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Returns the first character that is not white space, consumed.
int SkipSpace(AnswerSource source) {
  int c = source.read(source.context);
  while (IsScanfSpace(c)) {
    c = source.read(source.context);
  }
  return c;
}

int ReadConsole(void* /*context*/) {
  return ConsoleReadChar();
}
void UnreadConsole(void* /*context*/, int c) {
  ConsoleUnreadChar(c);
}

}  // namespace

AnswerSource ConsoleAnswers() {
  return AnswerSource{ReadConsole, UnreadConsole, nullptr};
}

bool ReadNameAnswer(AnswerSource source, TezString& name) {
  int c = SkipSpace(source);
  if (c == kAnswerEnd) {
    return false;
  }
  TezString token;
  bool ended = false;
  while (c != kAnswerEnd && !IsScanfSpace(c)) {
    ended = ended || c == 0;
    if (!ended) {
      token.push_back(static_cast<TezChar>(c));
    }
    c = source.read(source.context);
  }
  source.unread(source.context, c);
  name = std::move(token);
  return true;
}

bool ReadNumberAnswer(AnswerSource source, std::uint16_t& value) {
  int c = SkipSpace(source);
  const bool negative = c == '-';
  if (c == '-' || c == '+') {
    c = source.read(source.context);
  }
  if (c < '0' || c > '9') {
    source.unread(source.context, c);
    return false;
  }
  // Unsigned arithmetic wraps, so the low 16 bits come out right for a number of any length.
  std::uint16_t number = 0;
  while (c >= '0' && c <= '9') {
    number = static_cast<std::uint16_t>(number * 10U + static_cast<unsigned>(c - '0'));
    c = source.read(source.context);
  }
  source.unread(source.context, c);
  value = negative ? static_cast<std::uint16_t>(0U - number) : number;
  return true;
}
