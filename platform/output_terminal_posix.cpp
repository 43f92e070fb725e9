/*
 * Judges from isatty and the environment what standard output can show.
 */
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/output_terminal.h"

namespace {

// The locale's character set as the C library would pick it: LC_ALL, then LC_CTYPE, then LANG.
bool LocaleIsUtf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // An empty variable counts as unset, and the first one with a value decides: LC_ALL=C gives
    // false even when LANG is en_US.UTF-8.
    if (value != nullptr && *value != '\0') {
      const std::string_view locale(value);
      return locale.find("UTF-8") != std::string_view::npos ||
             locale.find("utf-8") != std::string_view::npos ||
             locale.find("utf8") != std::string_view::npos ||
             locale.find("UTF8") != std::string_view::npos;
    }
  }
  return false;
}

}  // namespace

bool OutputShowsBlockCharacters() {
  // A missing TERM does not rule the terminal out; only the exact value "dumb" does.
  const char* term = std::getenv("TERM");
  return OutputIsTerminal() && LocaleIsUtf8() &&
         (term == nullptr || std::string_view(term) != "dumb");
}

bool OutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}
