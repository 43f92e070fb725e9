#include "core/channel_names.h"

std::string ChannelName(ChannelNaming naming, std::uint32_t module, int position, int channel) {
  if (naming == ChannelNaming::kPosition) {
    return "m" + std::to_string(position) + "_ch" + std::to_string(channel);
  }
  return "module" + std::to_string(module) + "_ch" + std::to_string(channel);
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
