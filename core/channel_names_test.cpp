#include "core/channel_names.h"

#include <gtest/gtest.h>

namespace {

TEST(ChannelNames, EachNamingNamesByItsOwnNumber) {
  struct Case {
    ChannelNaming naming;
    std::uint32_t module;
    int position;
    int channel;
    const char* name;
  };
  const Case cases[] = {
      {ChannelNaming::kModule, 0, 0, 0, "module0_ch0"},
      {ChannelNaming::kModule, 21, 1, 11, "module21_ch11"},
      {ChannelNaming::kModule, 65536, 1, 3, "module65536_ch3"},  // id 65,535's second module
      {ChannelNaming::kPosition, 20, 0, 7, "m0_ch7"},
      {ChannelNaming::kPosition, 21, 1, 11, "m1_ch11"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChannelName(c.naming, c.module, c.position, c.channel), c.name);
  }
}

TEST(ChannelNames, OnlyTheTwoNamingsAreNamed) {
  EXPECT_EQ(ChannelNamingNamed("module"), ChannelNaming::kModule);
  EXPECT_EQ(ChannelNamingNamed("position"), ChannelNaming::kPosition);
  for (const char* other : {"", "Module", "positions", "m"}) {
    EXPECT_FALSE(ChannelNamingNamed(other).has_value()) << other;
  }
}

}  // namespace
