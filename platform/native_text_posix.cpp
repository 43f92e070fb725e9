/*
 * Copies names and arguments byte for byte, with no check of their encoding, and leaves out
 * argv[0].
 */
#include "platform/native_text.h"

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) {
    arguments.emplace_back(argv[i]);
  }
  return arguments;
}

TezString NativeName(std::string_view bytes) {
  return TezString(bytes);
}

std::string NameBytes(const TezString& name) {
  return name;
}
