// What one run converts, taken from the operator's answers.
#pragma once

#include <cstdint>

#include "text/tez_char.h"

struct RunParameters {
  TezString logName;            // first answer, as typed
  std::uint16_t id = 0;         // first module of the log, from its name
  std::uint16_t selection = 0;  // second answer: 0 for module id, 1 for module id + 1
  std::uint16_t channel = 0;    // third answer: 0-11 are converted
  std::uint16_t module = 0;     // id + selection, formed when the conversion starts
};
