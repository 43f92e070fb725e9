#include "batch/name_pattern.h"

#include <bitset>
#include <cstddef>
#include <vector>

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

using ByteSet = std::bitset<256>;

// Adds the bytes of the class `className` to `set`; an unknown class holds none.
void AddClass(std::string_view className, ByteSet& set) {
  for (const ByteClass& byteClass : kClasses) {
    if (byteClass.name == className) {
      for (unsigned byte = 0; byte < 256; ++byte) {
        if (byteClass.holds(static_cast<unsigned char>(byte))) {
          set.set(byte);
        }
      }
      return;
    }
  }
}

constexpr std::size_t kNone = std::string_view::npos;
constexpr std::size_t kUnknown = kNone - 1;

// What the pattern's brackets need to know in time linear in the pattern: where the next `:]`
// begins from each position, and, once found, where the set that goes on at a position closes.
struct BracketIndex {
  std::string_view pattern;
  std::vector<std::size_t> classEnd;   // where the first `:]` at or after a position begins
  std::vector<std::size_t> closeFrom;  // the `]` that closes a set going on at a position
  std::size_t& steps;
};

BracketIndex IndexBrackets(std::string_view pattern, std::size_t& steps) {
  BracketIndex index{pattern, std::vector<std::size_t>(pattern.size() + 1, kNone),
                     std::vector<std::size_t>(pattern.size() + 1, kUnknown), steps};
  for (std::size_t i = pattern.size(); i-- > 0;) {
    ++steps;
    const bool here = pattern[i] == ':' && i + 1 < pattern.size() && pattern[i + 1] == ']';
    index.classEnd[i] = here ? i : index.classEnd[i + 1];
  }
  return index;
}

// Reads the one member of a set at `pattern[i]` (a byte, a range or a class), adds its bytes to
// `set` when given, and returns where the next member begins.
std::size_t ReadMember(const BracketIndex& index, std::size_t i, ByteSet* set) {
  const std::string_view pattern = index.pattern;
  ++index.steps;
  if (pattern.substr(i, 2) == "[:") {
    const std::size_t close = index.classEnd[i + 2];
    if (close != kNone) {
      if (set != nullptr) {
        index.steps += 256;
        AddClass(pattern.substr(i + 2, close - i - 2), *set);
      }
      return close + 2;
    }
  }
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
  if (set != nullptr) {
    for (unsigned byte = low; byte <= high; ++byte) {
      ++index.steps;
      set->set(byte);
    }
  }
  return i;
}

// Returns the position of the `]` that closes a set whose members go on at `at`, or kNone. A
// set that opens inside another's members walks the same members from where they meet, so each
// position's answer is worked out once.
std::size_t CloseOfSet(BracketIndex& index, std::size_t at) {
  std::vector<std::size_t> walked;
  std::size_t i = at;
  std::size_t close = kNone;
  while (true) {
    if (i >= index.pattern.size()) {
      break;
    }
    if (index.closeFrom[i] != kUnknown) {
      close = index.closeFrom[i];
      break;
    }
    if (index.pattern[i] == ']') {
      close = i;
      break;
    }
    walked.push_back(i);
    i = ReadMember(index, i, nullptr);
  }
  for (const std::size_t position : walked) {
    index.closeFrom[position] = close;
  }
  return close;
}

// One element of a compiled pattern: `*`, or one byte of the name out of `bytes`.
struct Element {
  bool star = false;
  ByteSet bytes;
};

std::vector<Element> Compile(std::string_view pattern, std::size_t& steps) {
  BracketIndex index = IndexBrackets(pattern, steps);
  std::vector<Element> elements;
  std::size_t p = 0;
  while (p < pattern.size()) {
    ++steps;
    Element element;
    const char byte = pattern[p];
    if (byte == '*') {
      element.star = true;
      ++p;
    } else if (byte == '?') {
      element.bytes.set();
      ++p;
    } else if (byte == '\\') {
      // A pattern that ends in a lone `\` matches nothing, as with fnmatch.
      if (p + 1 < pattern.size()) {
        element.bytes.set(static_cast<unsigned char>(pattern[p + 1]));
      }
      p += p + 1 < pattern.size() ? 2 : 1;
    } else if (byte == '[') {
      std::size_t first = p + 1;
      const bool negated =
          first < pattern.size() && (pattern[first] == '!' || pattern[first] == '^');
      if (negated) {
        ++first;
      }
      // The first member may be `]` itself.
      const std::size_t close =
          first < pattern.size() ? CloseOfSet(index, ReadMember(index, first, nullptr)) : kNone;
      if (close == kNone) {
        element.bytes.set(static_cast<unsigned char>('['));
        ++p;
      } else {
        for (std::size_t i = first; i < close;) {
          i = ReadMember(index, i, &element.bytes);
        }
        if (negated) {
          element.bytes.flip();
        }
        p = close + 1;
      }
    } else {
      element.bytes.set(static_cast<unsigned char>(byte));
      ++p;
    }
    elements.push_back(element);
  }
  return elements;
}

}  // namespace

bool MatchesNamePattern(std::string_view pattern, std::string_view name, std::size_t& steps) {
  const std::vector<Element> elements = Compile(pattern, steps);
  // Every element but `*` takes exactly one byte, so on a mismatch it is enough to let the last
  // `*` take one byte more: no earlier `*` could do better.
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starP = kNone;
  std::size_t starN = 0;
  while (n < name.size()) {
    ++steps;
    if (p < elements.size() && elements[p].star) {
      starP = ++p;
      starN = n;
    } else if (p < elements.size() && elements[p].bytes.test(static_cast<unsigned char>(name[n]))) {
      ++p;
      ++n;
    } else if (starP != kNone) {
      p = starP;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < elements.size() && elements[p].star) {
    ++p;
  }
  return p == elements.size();
}

bool MatchesNamePattern(std::string_view pattern, std::string_view name) {
  std::size_t steps = 0;
  return MatchesNamePattern(pattern, name, steps);
}
