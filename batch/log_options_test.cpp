/*
 * Checks ParseJobs against a table of accepted and refused texts, including the exact message for
 * a refusal.
 */
#include "batch/log_options.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseJobs, DecimalDigitsOneTo256Only) {
  struct Case {
    const char* text;
    unsigned jobs;  // 0 when the text is refused
  };
  // A row can use 0 for a refusal because no accepted text gives 0. The row of zeros ending in 3
  // shows that length alone refuses nothing; the long row of nines is refused at its third digit,
  // 999.
  const Case cases[] = {
      {"1", 1},        {"8", 8},    {"256", 256},
      {"010", 10},     {"08", 8},   {"0000000000000000000003", 3},
      {"0", 0},        {"257", 0},  {"", 0},
      {"0x10", 0},     {"1.5", 0},  {"1e1", 0},
      {"+3", 0},       {"-3", 0},   {" 3", 0},
      {"3 ", 0},       {"0b11", 0}, {"99999999999999999999", 0},
      {"\xd9\xa3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    unsigned jobs = 0;
    const std::string problem = ParseJobs(c.text, jobs);
    if (c.jobs == 0) {
      EXPECT_EQ(problem, "'" + std::string(c.text) + "' is not a whole number of jobs 1-256");
    } else {
      EXPECT_EQ(problem, "");
      EXPECT_EQ(jobs, c.jobs);
    }
  }
}

}  // namespace
