#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  std::string bytes;
  std::string utf8;
};

TEST(Utf8Text, ValidUtf8ForXmlWhateverTheBytes) {
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"vemo00_20140302103951.txt", "vemo00_20140302103951.txt"},
      {"line\nend", "line" + fffd + "end"},
      {"tab\there", "tab\there"},
      {"back\\slash", "back\\slash"},
      {"esc\x1b[2J", "esc" + fffd + "[2J"},
      {"del\x7f", "del" + fffd},
      {std::string("nul\0x", 5), "nul" + fffd + "x"},
      // A C1 control (CSI, U+009B).
      {"c1\xC2\x9B", "c1" + fffd},
      {"caf\xC3\xA9 \xE2\x96\x81 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x96\x81 \xF0\x9F\x98\x80"},
      // Latin-1, a cut sequence, an overlong form, a surrogate, past U+10FFFF, a stray
      // continuation byte.
      {"caf\xE9", "caf" + fffd},
      {"cut\xE2\x96", "cut" + fffd + fffd},
      {"over\xC0\xAF", "over" + fffd + fffd},
      {"sur\xED\xA0\x80", "sur" + fffd + fffd + fffd},
      {"big\xF4\x90\x80\x80", "big" + fffd + fffd + fffd + fffd},
      {"cont\x80x", "cont" + fffd + "x"},
      // Not characters in XML.
      {"nc\xEF\xBF\xBE", "nc" + fffd},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8Text(c.bytes), c.utf8) << c.utf8;
  }
}

}  // namespace
