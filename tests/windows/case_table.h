// The main of a Windows test program: a table of named cases, run one after another in one entry
// of the test list, so that a new row runs without a second list to keep in step.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <vector>

// Runs the cases named in argv (every case when none) by `check`, which returns a case's
// failures, and prints a line per case with its failures below. Returns 1 when any failed or no
// case has a name given, else 0.
template <class Case, class Check>
int RunCaseTable(std::span<const Case> cases, int argc, char** argv, Check check) {
  std::vector<std::string> chosen(argv + 1, argv + argc);
  if (chosen.empty()) {
    for (const Case& c : cases) {
      chosen.emplace_back(c.name);
    }
  }
  bool failed = false;
  for (const std::string& name : chosen) {
    const Case* found = nullptr;
    for (const Case& c : cases) {
      found = name == c.name ? &c : found;
    }
    if (found == nullptr) {
      std::printf("[FAIL] %s: no such case\n", name.c_str());
      failed = true;
      continue;
    }
    const std::vector<std::string> failures = check(*found);
    std::printf("[%s] %s\n", failures.empty() ? " OK " : "FAIL", name.c_str());
    for (const std::string& failure : failures) {
      std::printf("       %s\n", failure.c_str());
    }
    failed = failed || !failures.empty();
  }
  return failed ? 1 : 0;
}
