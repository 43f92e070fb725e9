#include <cstdint>

#include "platform/descriptor_limit.h"

// Handles are limited only by memory, millions of them.
void RaiseDescriptorLimit() {}

std::size_t DescriptorsLeft() {
  return SIZE_MAX;
}

bool WaitedForDescriptor(unsigned&) {
  return false;
}
