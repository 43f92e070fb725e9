// HTML pages opened in headless Chromium (Debian's chromium), as a reader's browser shows them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/svg_render.h"

struct PageView {
  std::string dom;      // the document once loaded, as --dump-dom writes it
  std::string console;  // the lines the page logged: a refused request among them
  RgbImage screenshot;  // the window's first screen
};

// Returns whether a chromium is on PATH.
bool ChromiumFound();

// Returns the page at `page` (an absolute path) opened in a window `width` x `height`, with a
// throwaway profile and the screenshot in `scratch`; or none with the reason in `*problem`.
std::optional<PageView> OpenInChromium(const std::filesystem::path& page, int width, int height,
                                       const std::filesystem::path& scratch, std::string* problem);

// Returns whether a test may skip itself when Chromium is missing: not on CI (CI=true), where a
// missing browser is a fault of the machine.
bool ChromiumMissingMaySkip();
