#include "core/channel_names.h"

std::string ChannelName(ChannelNaming naming, std::uint32_t module, int position, int channel) {
  // Appended, not "m" + ...: GCC 12 warns of an overlap that cannot be in `literal + string`.
  std::string name = naming == ChannelNaming::kPosition ? "m" : "module";
  name += naming == ChannelNaming::kPosition ? std::to_string(position) : std::to_string(module);
  name += "_ch";
  name += std::to_string(channel);
  return name;
}

std::optional<ChannelNaming> ChannelNamingNamed(std::string_view name) {
  if (name == "module") {
    return ChannelNaming::kModule;
  }
  if (name == "position") {
    return ChannelNaming::kPosition;
  }
  return std::nullopt;
}

const char* ChannelNamingNames() {
  return "module|position";
}
