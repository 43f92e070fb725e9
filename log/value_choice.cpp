/*
 * Turns the module and channel texts into arrays of flags, and those arrays into a list of picks.
 * Both parsers answer with an empty string for success and otherwise with a message quoting the
 * text, so a caller looks at the message before it uses the flags. PicksOf pairs each chosen
 * module with each chosen channel.
 */
#include "log/value_choice.h"

#include <charconv>

namespace {

// Reads a channel number at the start of `text`, advancing past it. Returns false for none.
bool ReadChannel(std::string_view& text, int& channel) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), channel);
  if (error != std::errc() || end == text.data()) {
    return false;
  }
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

}  // namespace

std::string ParseModules(std::string_view text, std::array<bool, kModulesPerLog>& positions) {
  if (text == "0" || text == "1" || text == "both") {
    // Each flag is off only for the other module's text: "0" gives {true, false}, while "both"
    // leaves the two on.
    positions = {text != "1", text != "0"};
    return "";
  }
  return "module must be 0, 1 or both, not '" + std::string(text) + "'";
}

std::string ParseChannels(std::string_view text, std::array<bool, kChannelsPerModule>& channels) {
  channels = {};
  if (text == "all") {
    channels.fill(true);
    return "";
  }
  std::string bad =
      "channels must be 0-11, as 3, 0,4,7, 2-5 or all, not '" + std::string(text) + "'";
  std::string_view rest = text;
  while (true) {
    int first = 0;
    // from_chars would take a minus sign, so signs are refused first; an empty rest catches "" and
    // the end of "1,".
    if (rest.empty() || rest[0] == '+' || rest[0] == '-' || !ReadChannel(rest, first)) {
      return bad;
    }
    int last = first;
    if (!rest.empty() && rest[0] == '-') {
      rest.remove_prefix(1);
      if (rest.empty() || rest[0] == '+' || rest[0] == '-' || !ReadChannel(rest, last)) {
        return bad;
      }
    }
    // Must come before the loop, which indexes the array with these numbers: "12" and "5-2" end
    // here.
    if (first < 0 || last >= kChannelsPerModule || first > last) {
      return bad;
    }
    for (int channel = first; channel <= last; ++channel) {
      channels[static_cast<std::size_t>(channel)] = true;
    }
    if (rest.empty()) {
      return "";
    }
    // After "1-2" the rest of "1-2-3" is "-3", so a range cannot be chained.
    if (rest[0] != ',') {
      return bad;
    }
    rest.remove_prefix(1);
  }
}

std::vector<ChannelPick> PicksOf(const ValueChoice& choice) {
  std::vector<ChannelPick> picks;
  for (int position = 0; position < kModulesPerLog; ++position) {
    for (int channel = 0; channel < kChannelsPerModule; ++channel) {
      if (choice.positions[static_cast<std::size_t>(position)] &&
          choice.channels[static_cast<std::size_t>(channel)]) {
        picks.push_back({position, channel});
      }
    }
  }
  return picks;
}
