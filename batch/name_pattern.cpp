#include "batch/name_pattern.h"

#include <cstddef>

namespace {

bool Upper(unsigned char byte) {
  return byte >= 'A' && byte <= 'Z';
}
bool Lower(unsigned char byte) {
  return byte >= 'a' && byte <= 'z';
}
bool Digit(unsigned char byte) {
  return byte >= '0' && byte <= '9';
}
bool Graph(unsigned char byte) {
  return byte > ' ' && byte < 0x7F;
}

// The classes of the C locale, as [:name:] inside a set.
struct ByteClass {
  std::string_view name;
  bool (*holds)(unsigned char byte);
};
const ByteClass kClasses[] = {
    {"alpha", [](unsigned char b) { return Upper(b) || Lower(b); }},
    {"digit", Digit},
    {"alnum", [](unsigned char b) { return Upper(b) || Lower(b) || Digit(b); }},
    {"upper", Upper},
    {"lower", Lower},
    {"xdigit",
     [](unsigned char b) { return Digit(b) || (b >= 'a' && b <= 'f') || (b >= 'A' && b <= 'F'); }},
    {"space", [](unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); }},
    {"blank", [](unsigned char b) { return b == ' ' || b == '\t'; }},
    {"punct", [](unsigned char b) { return Graph(b) && !Upper(b) && !Lower(b) && !Digit(b); }},
    {"graph", Graph},
    {"print", [](unsigned char b) { return Graph(b) || b == ' '; }},
    {"cntrl", [](unsigned char b) { return b < ' ' || b == 0x7F; }},
};

// Returns whether `byte` is of the class `className`; no byte is of an unknown class.
bool InClass(std::string_view className, unsigned char byte) {
  for (const ByteClass& byteClass : kClasses) {
    if (byteClass.name == className) {
      return byteClass.holds(byte);
    }
  }
  return false;
}

// Reads the set that begins after the `[` at `pattern[at]`. Returns the length of the whole
// bracket, `[` to `]`, or 0 when no `]` closes it; `matches` tells whether `byte` is in it.
std::size_t MatchBracket(std::string_view pattern, std::size_t at, unsigned char byte,
                         bool& matches) {
  std::size_t i = at + 1;
  const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negated) {
    ++i;
  }
  bool found = false;
  bool first = true;
  while (i < pattern.size()) {
    if (pattern[i] == ']' && !first) {
      matches = found != negated;
      return i + 1 - at;
    }
    first = false;
    if (pattern.substr(i, 2) == "[:") {
      const std::size_t close = pattern.find(":]", i + 2);
      if (close != std::string_view::npos) {
        found = found || InClass(pattern.substr(i + 2, close - i - 2), byte);
        i = close + 2;
        continue;
      }
    }
    // One byte of the set, or the start of a range.
    if (pattern[i] == '\\' && i + 1 < pattern.size()) {
      ++i;
    }
    const auto low = static_cast<unsigned char>(pattern[i]);
    ++i;
    unsigned char high = low;
    if (i + 1 < pattern.size() && pattern[i] == '-' && pattern[i + 1] != ']') {
      ++i;
      if (pattern[i] == '\\' && i + 1 < pattern.size()) {
        ++i;
      }
      high = static_cast<unsigned char>(pattern[i]);
      ++i;
    }
    found = found || (byte >= low && byte <= high);
  }
  return 0;
}

// Matches the one pattern element at `pattern[p]` (no `*`) against `byte`; sets `length` to the
// element's length in the pattern.
bool MatchOne(std::string_view pattern, std::size_t p, unsigned char byte, std::size_t& length) {
  length = 1;
  switch (pattern[p]) {
    case '?':
      return true;
    case '[': {
      bool matches = false;
      const std::size_t bracket = MatchBracket(pattern, p, byte, matches);
      if (bracket != 0) {
        length = bracket;
        return matches;
      }
      return byte == '[';
    }
    case '\\':
      if (p + 1 < pattern.size()) {
        length = 2;
        return byte == static_cast<unsigned char>(pattern[p + 1]);
      }
      return false;  // a pattern that ends in a lone `\` matches nothing, as with fnmatch
    default:
      return byte == static_cast<unsigned char>(pattern[p]);
  }
}

}  // namespace

bool MatchesNamePattern(std::string_view pattern, std::string_view name) {
  // Every element but `*` takes exactly one byte, so on a mismatch it is enough to let the last
  // `*` take one byte more: no earlier `*` could do better.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = std::string_view::npos;
  std::size_t starN = 0;
  while (n < name.size()) {
    std::size_t length = 0;
    if (p < pattern.size() && pattern[p] == '*') {
      starP = ++p;
      starN = n;
    } else if (p < pattern.size() &&
               MatchOne(pattern, p, static_cast<unsigned char>(name[n]), length)) {
      p += length;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') {
    ++p;
  }
  return p == pattern.size();
}
