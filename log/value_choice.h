// Which of a log's 24 values a front reads: the modules (-m) and channels (-c), their texts'
// parsers, and the channels they pick in the order every output lists them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/log_layout.h"

// Which values of each sample a command reads.
struct ValueChoice {
  std::array<bool, kModulesPerLog> positions{};     // 0: the log's first module, 1: its second
  std::array<bool, kChannelsPerModule> channels{};  // channels 0-11
};

// Reads "0", "1" or "both" into `positions`. Returns "" or the reason it cannot.
std::string ParseModules(std::string_view text, std::array<bool, kModulesPerLog>& positions);

// Reads a channel list into `channels`: "all", or numbers 0-11 and ranges "2-5" between commas
// ("0,4,7", "2-5,9"). Returns "" or the reason it cannot.
std::string ParseChannels(std::string_view text, std::array<bool, kChannelsPerModule>& channels);

// Returns the channels `choice` picks: the first module's before the second's, channels ascending.
std::vector<ChannelPick> PicksOf(const ValueChoice& choice);
