#include "output_names.h"

#include <filesystem>
#include <string>

namespace {

void AppendAscii(TezString& text, std::string_view ascii) {
  for (const char c : ascii) {
    text.push_back(static_cast<TezChar>(c));
  }
}

}  // namespace

TezString NameWithExtension(const TezString& logName, std::string_view extension) {
  TezString name = std::filesystem::path(logName).stem().native();
  AppendAscii(name, ".");
  AppendAscii(name, extension);
  return name;
}

TezString SlotFileName(std::string_view kind, std::uint32_t module, int channel,
                       const TezString& logName) {
  TezString name;
  AppendAscii(name, "module" + std::to_string(module) + "_ch" + std::to_string(channel) + "_");
  AppendAscii(name, kind);
  AppendAscii(name, "_");
  return name + logName;
}
