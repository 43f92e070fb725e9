// A check that holds in every build of a fuzz target: a failure aborts, which the fuzzer reports
// with the input that caused it.
#pragma once

#include <cstdlib>

#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) {       \
      std::abort();           \
    }                         \
  } while (false)
